// A verb of the program (a command's entry, called as app/main.cpp calls
// it) run in this process on its words, for the tests and the benchmarks.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zarvento::test {

// Calls `verb` with `words` (the program's name first) as its arguments.
template <class Verb>
decltype(auto) RunVerb(std::vector<std::string> words, Verb&& verb) {
    std::vector<char*> argv;
    argv.reserve(words.size());
    for (std::string& word : words) argv.push_back(word.data());
    return std::forward<Verb>(verb)(static_cast<int>(argv.size()), argv.data());
}

}  // namespace zarvento::test
