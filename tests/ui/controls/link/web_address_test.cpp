// Which addresses a link hands to the shell: plain web addresses only, nothing that would run or open anything
// else or that could break out of the browser's command line.

#include "ui/controls/link/web_address.h"

#include <gtest/gtest.h>

#include <string>

namespace tvl {
namespace {

TEST(WebAddress, OnlyPlainWebAddressesPass) {
  struct Row {
    std::string url;
    bool expected;
  };
  const Row rows[] = {
      {"http://example.com", true},
      {"https://example.com/agreement.html?lang=zh#top", true},
      {"HTTPS://Example.COM/", true},
      {"https://example.com/%E5%8D%8F%E8%AE%AE", true},
      {"https://example.com/\xD0\xAD\xD2\xE9", true},  // code-page-936 characters
      {"", false},
      {"http://", false},
      {"https:", false},
      {"example.com", false},
      {"www.example.com", false},
      {"file:///C:/Windows/system32/calc.exe", false},
      {"C:\\Windows\\system32\\calc.exe", false},
      {"\\\\server\\share\\setup.exe", false},
      {"calc", false},
      {"javascript:alert(1)", false},
      {"ms-settings:", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/", false},
      {" http://example.com", false},
      {"http://example.com/a b", false},
      {"http://example.com/\" --new-window file:///C:/", false},
      {"http://example.com/\tx", false},
      {"http://example.com/\nx", false},
      {std::string("http://example.com/\0x", 21), false},
      {"http://example.com/\x7F", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(IsWebAddress(row.url), row.expected);
  }
}

}  // namespace
}  // namespace tvl
