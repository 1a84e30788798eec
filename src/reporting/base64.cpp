/*
 * Encodes bytes as standard Base64 and decodes leniently. The decoder strips blanks and CR LF
 * pairs, then maps each character through a table built at compile time from the alphabet. It
 * reads groups of four, and any unmapped character ends its group. Every group pushes three bytes,
 * and only the shortfall of the last group is trimmed at the end.
 */
#include "reporting/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tvl {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

// Every byte starts as kNotInAlphabet and each alphabet character gets its position, so '=' and
// all other bytes read as outside the alphabet.
constexpr std::array<int, 256> MakeIndexTable() {
  std::array<int, 256> table{};
  for (int& entry : table) entry = kNotInAlphabet;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return table;
}

constexpr std::array<int, 256> kIndex = MakeIndexTable();

// Spaces go first, so a CR and LF separated only by spaces still form a pair. A lone CR or LF
// stays and later ends its group.
std::string WithoutBlanksAndLineBreaks(std::string_view text) {
  std::string blankless;
  blankless.reserve(text.size());
  for (char c : text) {
    if (c != ' ') blankless += c;
  }
  std::string result;
  result.reserve(blankless.size());
  for (std::size_t i = 0; i < blankless.size(); ++i) {
    if (blankless[i] == '\r' && i + 1 < blankless.size() && blankless[i + 1] == '\n') {
      ++i;
      continue;
    }
    result += blankless[i];
  }
  return result;
}

}  // namespace

std::string Base64Encode(ByteView bytes) {
  std::string text;
  if (bytes.empty()) return text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
    if (at + 1 < bytes.size()) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
    if (at + 2 < bytes.size()) group |= bytes[at + 2];
    for (int shift = 18; shift >= 0; shift -= 6) text += kAlphabet[(group >> shift) & 0x3F];
  }
  // With one byte left over, the last two characters carry only zero bits and become "=="; with
  // two, the last one does. For example, 4 bytes give 8 characters ending in "==".
  switch (bytes.size() % 3) {
    case 1:
      text.replace(text.size() - 2, 2, "==");
      break;
    case 2:
      text.back() = '=';
      break;
    default:
      break;
  }
  return text;
}

Bytes Base64Decode(std::string_view text) {
  const std::string clean = WithoutBlanksAndLineBreaks(text);
  Bytes bytes;
  bytes.reserve((clean.size() + 3) / 4 * 3);
  std::size_t unfilled = 0;
  for (std::size_t start = 0; start < clean.size(); start += 4) {
    std::array<std::uint32_t, 4> index{};
    std::size_t endedAt = 0;  // 1-based position of the character that ended the group, 0 when none did
    for (std::size_t k = 0; k < 4; ++k) {
      int value = start + k < clean.size() ? kIndex[static_cast<unsigned char>(clean[start + k])] : kNotInAlphabet;
      if (value == kNotInAlphabet) {
        endedAt = k + 1;
        break;
      }
      index[k] = static_cast<std::uint32_t>(value);
    }
    // Unread positions stay 0 and the casts drop bits above the byte. For example, "TQ==" gives
    // indices 19, 16, 0, 0, which become the bytes 0x4D, 0, 0. endedAt is 3, so two bytes are
    // trimmed, leaving "M".
    bytes.push_back(static_cast<std::uint8_t>(index[0] * 4 + index[1] / 16));
    bytes.push_back(static_cast<std::uint8_t>(index[1] * 16 + index[2] / 4));
    bytes.push_back(static_cast<std::uint8_t>(index[2] * 64 + index[3]));
    // A group ended at character c filled only c - 2 bytes. Never drop more than the group's own
    // three: a stray trailing character must not eat bytes that an earlier group decoded.
    unfilled = endedAt == 0 ? 0 : std::min<std::size_t>(5 - endedAt, 3);
  }
  bytes.resize(bytes.size() - unfilled);
  return bytes;
}

}  // namespace tvl
