/*
 * Reads and writes IP addresses the way the URL Standard does for hosts. IPv4 text is split on
 * dots, and each part is read as decimal, octal or hex and clamped at kTooLarge. The parts are
 * then packed into 32 bits, with the last part filling the bytes that are left. IPv6 text is read
 * piece by piece into eight 16-bit slots; "::" is recorded and expanded at the end, and a dotted
 * IPv4 tail fills two pieces. The serialisers print dotted decimal and lower-case hex, with the
 * first longest zero run compressed.
 */
#include "url/ip_address.hpp"

#include <cstdio>
#include <optional>
#include <vector>

#include "url/code_points.hpp"

namespace hub::url {

namespace {

using detail::is_ascii_digit;
using detail::is_ascii_hex_digit;

// Larger than any part can be; a saturated value only has to fail the range checks.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 40;

// Always returns at least one part. For example, "a..b" yields "a", "" and "b", and "1." yields
// "1" plus a trailing empty part that callers drop.
std::vector<std::string_view> split_on_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

// Returns nullopt for an empty part or any non-digit. "0x" alone leaves an empty part that reads
// as 0. "08" fails because 8 is not an octal digit.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
    if (part.empty()) return std::nullopt;
    unsigned radix = 10;
    if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
        part.remove_prefix(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == '0') {
        part.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (const char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        const bool digit = radix == 16 ? is_ascii_hex_digit(c) : (is_ascii_digit(c) && unsigned(c - '0') < radix);
        if (!digit) return std::nullopt;
        value = value * radix + static_cast<unsigned>(detail::hex_value(c));
        // Clamping keeps the multiply from wrapping on long inputs. At most 2^40*16+15 is ever
        // computed, and the clamped value stays above both 255 and 2^32, so parse_ipv4 rejects it.
        if (value > kTooLarge) value = kTooLarge;
    }
    return value;
}

}  // namespace

bool ends_in_a_number(std::string_view ascii_host) {
    auto parts = split_on_dots(ascii_host);
    // A host ending in one dot is judged by the label before that dot. An empty host splits into
    // one empty label, which is not a number.
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    // An all-decimal label counts even when it is too large. Any other label counts only when it
    // reads as octal or hex: "0x1f" counts, but "0x1g" and "1a" do not.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view text) {
    auto parts = split_on_dots(text);
    // Only one trailing empty part is dropped. "1.2.." keeps an empty third part, which then fails
    // as not a number.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return fail("invalid IPv4 address: more than four parts");
    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        const auto number = parse_ipv4_number(part);
        if (!number) return fail("invalid IPv4 address: a part is not a number");
        numbers.push_back(*number);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return fail("invalid IPv4 address: a part is larger than 255");
    }
    const std::uint64_t last = numbers.back();
    // The last part may use 5 minus the part count bytes. With one part it may be up to 2^32-1;
    // with four parts, up to 255. For "1.65536" the limit is 2^24, so 65536 is accepted.
    if (last >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) {
        return fail("invalid IPv4 address: the last part is too large");
    }
    std::uint64_t address = last;
    // Each leading part fills one byte from the top. "1.65536" becomes 1<<24 plus 65536 =
    // 0x01010000, which prints as 1.1.0.0.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(address);
}

Result<Ipv6Pieces> parse_ipv6(std::string_view text) {
    Ipv6Pieces address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    // Reading past the end gives kEndOfInput. No branch treats that value as a digit or a
    // separator, so every inner loop stops there.
    const auto at = [&](std::size_t i) -> char32_t {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : detail::kEndOfInput;
    };
    const auto bad = [](const char* why) { return fail(std::string("invalid IPv6 address: ") + why); };

    if (at(pointer) == ':') {
        if (at(pointer + 1) != ':') return bad("a lone leading colon");
        pointer += 2;
        // A leading "::" leaves piece 0 as zero and records the compression point as 1. "::1" then
        // stores 1 at index 1, and the final move takes it to slot 7.
        compress = ++piece_index;
    }
    while (at(pointer) != detail::kEndOfInput) {
        if (piece_index == 8) return bad("too many pieces");
        // The colon that ends a piece is consumed below, so a colon seen here is the second half
        // of "::".
        if (at(pointer) == ':') {
            if (compress) return bad("more than one \"::\"");
            ++pointer;
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // At most four hex digits are taken. A fifth digit is neither '.', ':' nor the end, so it
        // fails as an unexpected character.
        while (length < 4 && is_ascii_hex_digit(at(pointer))) {
            value = value * 16 + static_cast<unsigned>(detail::hex_value(at(pointer)));
            ++pointer;
            ++length;
        }
        if (at(pointer) == '.') {
            if (length == 0) return bad("an IPv4 part without digits");
            pointer -= length;
            // The IPv4 tail fills two pieces, so it must begin at index 6 or lower.
            if (piece_index > 6) return bad("no room for an IPv4 part");
            int numbers_seen = 0;
            while (at(pointer) != detail::kEndOfInput) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (at(pointer) == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return bad("a malformed IPv4 part");
                    }
                }
                if (!is_ascii_digit(at(pointer))) return bad("a malformed IPv4 part");
                while (is_ascii_digit(at(pointer))) {
                    const unsigned number = at(pointer) - '0';
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return bad("a leading zero in an IPv4 part");
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) return bad("an IPv4 part larger than 255");
                    ++pointer;
                }
                // Two numbers fill one piece, high byte first: "1.2" makes 0x0102.
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return bad("an IPv4 part with fewer than four numbers");
            // The tail always runs to the end of the input, so leaving the loop here skips storing
            // value a second time.
            break;
        }
        if (at(pointer) == ':') {
            ++pointer;
            // "1:2:" fails here. "1::" passes because its second colon is read as compression on
            // the next round.
            if (at(pointer) == detail::kEndOfInput) return bad("a trailing colon");
        } else if (at(pointer) != detail::kEndOfInput) {
            return bad("an unexpected character");
        }
        address[piece_index++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Pieces written after the compression point move to the end, last one first, leaving
        // zeros between. In "1::2", compress is 2 and piece_index is 3, so piece 2 moves to slot
        // 7, giving 1:0:0:0:0:0:0:2.
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return bad("too few pieces");
    }
    return address;
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Bytes are printed from the top, so 0x7F000001 gives 127.0.0.1.
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) out.push_back('.');
    }
    return out;
}

std::string serialize_ipv6(const Ipv6Pieces& address) {
    // The first longest run of zero pieces, if it is at least two long.
    std::size_t best_start = 8;
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < 8 && address[end] == 0) ++end;
        // The strict comparison keeps the earlier of two equal runs. In 1:0:0:2:0:0:3:4 both runs
        // are two long, and the text becomes 1::2:0:0:3:4.
        if (end - i > best_length) {
            best_start = i;
            best_length = end - i;
        }
        i = end;
    }
    std::string out;
    bool ignore_zero = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore_zero && address[i] == 0) continue;
        ignore_zero = false;
        if (i == best_start) {
            // At index 0 the "::" is written whole; anywhere else the previous piece has already
            // written one colon. All-zero pieces give "::", and 1:0:0:0:0:0:0:0 gives "1::".
            out += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        char piece[8];
        // %x gives lower-case hex without leading zeros. At most four digits and the NUL fit the
        // eight-byte buffer.
        std::snprintf(piece, sizeof piece, "%x", static_cast<unsigned>(address[i]));
        out += piece;
        if (i != 7) out.push_back(':');
    }
    return out;
}

}  // namespace hub::url
