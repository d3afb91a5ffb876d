// Removing a folder tree without following links: whatever a script leaves
// (names of any length, folders, links out of the tree, deep or locked
// folders) goes, and nothing a link leads to outside the tree is touched.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/folder_removal.h"
#include "test_support.h"

namespace zarvento {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FolderRemovalTest, EverythingInTheTreeGoesAndNothingALinkLeadsTo) {
    const test::TempDir scratch;
    const fs::path outside = scratch / "outside";
    fs::create_directories(outside / "folder");
    Write(outside / "file.txt", "keep");
    Write(outside / "folder" / "inner.txt", "keep too");

    const fs::path tree = scratch / "tree";
    fs::create_directories(tree / "sub" / "subsub");
    Write(tree / "a", "short name");
    Write(tree / "LSC.txt", "seven");
    Write(tree / "sub" / "big.bin", std::string(1 << 16, 'x'));
    Write(tree / "sub" / "subsub" / "z", "deeper");
    fs::create_symlink(outside / "file.txt", tree / "to-file");
    fs::create_symlink(outside / "folder", tree / "sub" / "to-folder");
    fs::create_symlink(tree / "loop", tree / "loop");
    fs::create_symlink(outside / "missing", tree / "dangling");
    // Deeper than the folders held open at once.
    fs::path deep = tree / "deep";
    for (int level = 0; level < 100; ++level) deep /= "d";
    fs::create_directories(deep);
    Write(deep / "bottom", "bottom");
    fs::create_symlink(outside / "folder", deep / "to-folder");
    // Folders a script made unreadable or write-protected.
    fs::create_directories(tree / "locked" / "inside");
    Write(tree / "locked" / "inside" / "f", "f");
    Write(tree / "protected-file", "p");
    ::chmod((tree / "locked" / "inside").c_str(), 0);
    ::chmod((tree / "locked").c_str(), 0500);

    EXPECT_TRUE(RemoveFolderTree(tree));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(Read(outside / "file.txt"), "keep");
    EXPECT_EQ(Read(outside / "folder" / "inner.txt"), "keep too");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2);
}

TEST(FolderRemovalTest, ALinkToAFolderGoesAsALinkAndNothingIsNothing) {
    const test::TempDir scratch;
    fs::create_directories(scratch / "target");
    Write(scratch / "target" / "kept", "kept");
    fs::create_symlink(scratch / "target", scratch / "link");
    EXPECT_TRUE(RemoveFolderTree(scratch / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "link")));
    EXPECT_EQ(Read(scratch / "target" / "kept"), "kept");
    EXPECT_TRUE(RemoveFolderTree(scratch / "never-was"));
}

}  // namespace
}  // namespace zarvento
