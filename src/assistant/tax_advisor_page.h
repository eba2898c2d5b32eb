#pragma once
// The AI Tax Advisor page's profile session. The page builds it from the tax workspace when it
// opens and rebuilds it after every saved document; answering the filing-status question writes
// the status back to the taxpayer document. The session lives in memory only.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "assistant/tax_profile.h"
#include "core/json.h"

namespace ombrel {

class WorkspaceStore;

// The income folder's documents as the profile sees them (W-2s, 1099s, Schedules C and E).
std::vector<ProfileDocument> profileDocumentsFromWorkspace(const WorkspaceStore& store);

// "mfj", "mfs", "hoh" or "single" for a filing status answered in words.
std::string filingStatusCode(const std::string& answer);

// Everything the page shows, worked out from a session: the cards, the documents, the
// completion status with its sections and forms, and the summary.
Json taxAdvisorView(const ProfileSession& session);

class TaxAdvisorPage {
 public:
  // Rebuilds the session from the workspace and returns the page's view. A failure while
  // reading keeps the previous session.
  Json refresh(const WorkspaceStore& store);
  // Applies an answer (and writes a filing status back to the taxpayer document); returns
  // {"view", "result"} with the AnswerResult.
  Json answer(const WorkspaceStore& store, const std::string& questionId, const Json& value);

 private:
  std::mutex m_mutex;
  ProfileSession m_session = newProfileSession();
  // Answers given on the page, replayed on every rebuild so that a saved document does not
  // undo them (in memory only, like the session).
  std::vector<std::pair<std::string, Json>> m_answers;
};

}  // namespace ombrel
