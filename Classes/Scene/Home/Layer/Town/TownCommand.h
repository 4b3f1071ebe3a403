// The text form of the town commands carried by "town_command" on the area socket: the
// name, a colon and the arguments separated by commas, no spaces, numbers in decimal
// ("move:12345,2,17,1"). On the wire the text is the one member of {"command": text}.
//
// Reading follows the client's old rule: the text is cut at ":", the name is the first
// piece and the second piece is cut at "," into the arguments (a text after a second
// ":" is not read). "avatar_data" is the exception: everything after "avatar_data:" is
// one JSON object, which may hold ":" and ",".
//
// The readers are strict where the town would otherwise index with what a peer sent:
// argument(i) is empty when the command has fewer arguments, and readInt accepts only
// a plain decimal that fits an int. The town layer ignores, with one log line, a
// command whose arguments are missing or not numbers.
#pragma once

#include <string>
#include <vector>

#include "json11.hpp"

class TownCommand {
public:
    static constexpr const char* kEvent = "town_command";
    /// The length of "avatar_data:"; the look's JSON starts right after it.
    static constexpr size_t kAvatarDataPrefix = 12;

    /// "name:" + the arguments joined by ",".
    static std::string format(const std::string& name, const std::vector<std::string>& args);
    /// The wire payload {"command": text}, as the JSON library writes it.
    static std::string toPayload(const std::string& text);

    /// The command text of a wire payload; false when the payload is not a JSON object
    /// with a string "command".
    static bool fromPayload(const std::string& payload, std::string& text);
    /// Cuts a command text as described above.
    static TownCommand parse(const std::string& text);

    /// A plain decimal integer (an optional "-", digits, nothing else) that fits an int.
    static bool readInt(const std::string& text, int& value);

    const std::string& getName() const { return _name; }
    /// The arguments in order; a command with no ":" or nothing after it has none.
    const std::vector<std::string>& getArgs() const { return _args; }
    /// Argument i, or "" when there is none.
    std::string argument(size_t i) const { return i < _args.size() ? _args[i] : std::string(); }
    /// Argument i as an int; false when missing or not a plain decimal.
    bool intArgument(size_t i, int& value) const { return i < _args.size() && readInt(_args[i], value); }
    /// The text after the first ":" ("" when there is no ":").
    const std::string& getRest() const { return _rest; }

private:
    std::string _name;
    std::vector<std::string> _args;
    std::string _rest;
};
