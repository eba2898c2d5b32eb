#pragma once
// Failures that a user or the model sees travel as values: a Result holds either the value
// or the exact error text that the caller shows unchanged.

#include <optional>
#include <string>
#include <utility>

namespace ombrel {

struct Unit {};

template <class T>
class [[nodiscard]] Result {
 public:
  static Result success(T value) { return Result(std::move(value), std::string()); }
  static Result failure(std::string error) { return Result(std::nullopt, std::move(error)); }

  bool ok() const { return m_value.has_value(); }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return *m_value; }
  T& value() & { return *m_value; }
  T&& value() && { return std::move(*m_value); }
  const T& operator*() const& { return *m_value; }
  const T* operator->() const { return &*m_value; }

  const std::string& error() const { return m_error; }

 private:
  Result(std::optional<T> value, std::string error) : m_value(std::move(value)), m_error(std::move(error)) {}
  std::optional<T> m_value;
  std::string m_error;
};

using Status = Result<Unit>;

inline Status okStatus() {
  return Status::success(Unit{});
}
inline Status errorStatus(std::string error) {
  return Status::failure(std::move(error));
}

}  // namespace ombrel
