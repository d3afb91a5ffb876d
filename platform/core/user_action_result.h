// What became of a user's action at a panel or a dialog: done, or refused by
// the host with the reason (a hidden or disabled control, a value out of
// range, an object the panel does not let be picked, ...), or not possible at
// all (no such item, row or control). A press the host took may still ask
// for something the panel refuses (a program it will not save): done, with
// the panel's reason.
#pragma once

#include <string>
#include <utility>

namespace zarvento {

struct UserActionResult {
    bool done = true;
    std::string refusal;
    // The action named what is not there (a list item, a row, a control):
    // no person could have done it, so a script that asks it is wrong.
    bool missing = false;
    // The host took the action and the panel refused what it asked for,
    // saying why (`refusal`): the user goes on, but did not get it done.
    bool actionRefused = false;

    static UserActionResult Refused(std::string why) { return {false, std::move(why), false, false}; }
    static UserActionResult Missing(std::string why) { return {false, std::move(why), true, false}; }
    static UserActionResult ActionRefused(std::string why) { return {true, std::move(why), false, true}; }
};

}  // namespace zarvento
