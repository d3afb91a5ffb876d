// Removing a folder with everything in it without following a link: a link
// at any depth goes as a link, so nothing outside the folder is touched,
// whatever a script left in it.
#pragma once

#include <filesystem>

namespace zarvento {

// Removes everything in `folder` and then the folder itself (a link or a
// file there goes as itself). True when nothing is left; what cannot go
// (no permission, a file held by another system) stays. No link is
// followed: a folder is entered through a descriptor opened without
// following links and emptied through it, so one replaced by a link on the
// way is not entered. A tree of any depth is removed with a bounded number
// of descriptors: a folder deeper than kOpenDepth is first moved up to the
// top folder.
bool RemoveFolderTree(const std::filesystem::path& folder);

}  // namespace zarvento
