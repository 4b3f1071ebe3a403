// UTF-8 to code points, as labels count and lay out letters.
#pragma once

#include <string>
#include <vector>

namespace vantor {

/// The code points of a UTF-8 text. A malformed or truncated sequence gives U+FFFD
/// for its first byte and decoding goes on with the next byte.
std::vector<char32_t> decodeUtf8(const std::string& text);

/// The UTF-8 form of one code point (invalid ones give U+FFFD).
std::string encodeUtf8(char32_t codepoint);

} // namespace vantor
