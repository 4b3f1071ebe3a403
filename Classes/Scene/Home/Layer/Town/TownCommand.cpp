/*
 * Converts between a command's parts, its text and its JSON wrapper. A sender chains format and
 * toPayload; a receiver runs fromPayload, then parse. Nothing is escaped, so an argument that
 * holds a comma or a colon does not survive the round trip.
 */
#include "Scene/Home/Layer/Town/TownCommand.h"

#include <climits>

#include "Tools/Helpers.h"

std::string TownCommand::format(const std::string& name, const std::vector<std::string>& args) {
    std::string text = name + ":";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ",";
        text += args[i];
    }
    return text;
}

std::string TownCommand::toPayload(const std::string& text) {
    return json11::Json(json11::Json::object{{"command", text}}).dump();
}

bool TownCommand::fromPayload(const std::string& payload, std::string& text) {
    std::string error;
    const json11::Json json = json11::Json::parse(payload, error);
    // A missing key reads as a JSON null, so it fails the string test too; text is left unchanged
    // on failure.
    if (!json.is_object() || !json["command"].is_string()) return false;
    text = json["command"].string_value();
    return true;
}

TownCommand TownCommand::parse(const std::string& text) {
    TownCommand command;
    const size_t colon = text.find(':');
    // Without a colon the npos length takes the whole text as the name.
    command._name = text.substr(0, colon);
    if (colon == std::string::npos) return command;
    command._rest = text.substr(colon + 1);
    // Only the piece up to a second colon carries arguments.
    const std::string piece = command._rest.substr(0, command._rest.find(':'));
    if (piece.empty()) return command;
    const QelVector<std::string> pieces = split(piece, ",");
    for (const std::string& p : pieces) command._args.push_back(p);
    return command;
}

bool TownCommand::readInt(const std::string& text, int& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Refuses "" and a lone "-", and the ten-digit cap keeps v far from overflow. "9999999999"
    // passes here and is refused by the range check below.
    if (i == text.size() || text.size() - i > 10) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}
