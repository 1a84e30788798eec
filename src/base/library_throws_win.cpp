// The C++ runtime's throw helpers, which its containers and strings call when a check fails (a position past the
// end, a size past max_size()). The runtime's own versions throw the standard logic_error and runtime_error
// classes, which keep their message in the old reference-counted string, and linking them brings that whole
// string and every standard exception class into each program (about 50 KB of a release). Here those checks
// throw one small class carrying the check's text instead; the memory and cast failures throw their usual
// classes. Our programs never catch a logic or runtime error by type (a callback guard catches anything), so
// each failure still ends where it did. Defined here under the runtime's own names, the runtime's definitions
// are never linked; like the quiet terminate handler, this must be linked as an object, not from an archive, and
// it defines every helper the runtime's object does, or the linker would bring that object in as well.

#include <bits/functexcept.h>

#include <exception>
#include <new>
#include <typeinfo>

namespace tvl {
namespace {

class LibraryCheckFailed final : public std::exception {
 public:
  explicit LibraryCheckFailed(const char* what) noexcept : what_(what) {}
  const char* what() const noexcept override { return what_; }

 private:
  const char* what_;
};

}  // namespace
}  // namespace tvl

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }

void __throw_logic_error(const char* what) { throw tvl::LibraryCheckFailed(what); }
void __throw_domain_error(const char* what) { throw tvl::LibraryCheckFailed(what); }
void __throw_invalid_argument(const char* what) { throw tvl::LibraryCheckFailed(what); }
void __throw_length_error(const char* what) { throw tvl::LibraryCheckFailed(what); }
void __throw_out_of_range(const char* what) { throw tvl::LibraryCheckFailed(what); }
// The format's arguments are left out: nobody reads the text.
void __throw_out_of_range_fmt(const char* format, ...) { throw tvl::LibraryCheckFailed(format); }
void __throw_runtime_error(const char* what) { throw tvl::LibraryCheckFailed(what); }
void __throw_range_error(const char* what) { throw tvl::LibraryCheckFailed(what); }
void __throw_overflow_error(const char* what) { throw tvl::LibraryCheckFailed(what); }
void __throw_underflow_error(const char* what) { throw tvl::LibraryCheckFailed(what); }

}  // namespace std
