#pragma once
// The interface of one text-model provider, and the result of a completion as callers see it.
// Every request is a single turn: the whole prompt travels as one user message and the reply is
// plain text. Providers are immutable once built, so concurrent calls (a chat reply while an
// agent task streams) share one provider object safely.

#include <functional>
#include <string>

#include "core/json.h"
#include "core/result.h"

namespace ombrel {

// Shaped like a finished child process, so callers treat the CLI and the HTTP providers alike.
struct CompletionResult {
  std::string standardOutput;  // the model's text
  std::string standardError;   // the error text; empty on success
  int code = 0;                // 0 on success, 1 on failure

  // {"stdout", "stderr", "code"}, as the front end reads it.
  Json toJson() const { return Json{{"stdout", standardOutput}, {"stderr", standardError}, {"code", code}}; }
};

using ChunkCallback = std::function<void(const std::string& chunk)>;

class AiProvider {
 public:
  virtual ~AiProvider() = default;

  const std::string& id() const { return m_id; }
  const std::string& name() const { return m_name; }
  const std::string& type() const { return m_type; }  // "cli" or "api"
  const std::string& model() const { return m_model; }
  Json info() const { return Json{{"id", m_id}, {"name", m_name}, {"type", m_type}, {"model", m_model}}; }

  // The whole reply, or the provider's error text.
  virtual Result<std::string> complete(const std::string& prompt) const = 0;
  // Passes pieces of the reply to `onChunk` in order as they arrive, and returns the whole reply.
  virtual Result<std::string> stream(const std::string& prompt, const ChunkCallback& onChunk) const = 0;
  virtual bool isAvailable() const = 0;

 protected:
  AiProvider(std::string id, std::string name, std::string type, std::string model)
      : m_id(std::move(id)), m_name(std::move(name)), m_type(std::move(type)), m_model(std::move(model)) {}

 private:
  std::string m_id;
  std::string m_name;
  std::string m_type;
  std::string m_model;
};

}  // namespace ombrel
