#include "net/http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <mutex>

#include "core/text.h"

namespace ombrel {

namespace {

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const char* standardReason(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 529:
      return "Overloaded";
    default:
      return "";
  }
}

using Clock = std::chrono::steady_clock;

struct Transfer {
  const HttpBodyCallback* onBody = nullptr;
  std::chrono::seconds idleTimeout{0};
  std::size_t maxBodyBytes = 0;
  Clock::time_point lastActivity = Clock::now();
  curl_off_t lastUploaded = 0;
  bool idleExpired = false;
  long status = 0;
  std::string statusText;
  std::string body;
  bool stoppedByReader = false;
  bool stoppedForStatus = false;
  bool tooLarge = false;
  std::exception_ptr thrown;
};

std::string trimmedLine(const char* data, std::size_t size) {
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

// Status lines: "HTTP/1.1 401 Unauthorized", "HTTP/2 401". A later status line (after a
// 100 Continue) replaces an earlier one.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  transfer->lastActivity = Clock::now();
  const std::string line = trimmedLine(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    const std::size_t codeStart = line.find(' ');
    if (codeStart != std::string::npos) {
      const std::size_t textStart = line.find(' ', codeStart + 1);
      transfer->status = std::strtol(line.c_str() + codeStart + 1, nullptr, 10);
      transfer->statusText = textStart == std::string::npos ? "" : line.substr(textStart + 1);
    }
  }
  return size * count;
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  transfer->lastActivity = Clock::now();
  const std::size_t bytes = size * count;
  if (transfer->status < 200 || transfer->status >= 300) {
    transfer->stoppedForStatus = true;
    return 0;  // the error carries only the status; the body is not read
  }
  if (transfer->onBody && *transfer->onBody) {
    try {
      if (!(*transfer->onBody)(std::string_view(data, bytes))) {
        transfer->stoppedByReader = true;
        return 0;
      }
    } catch (...) {
      transfer->thrown = std::current_exception();
      return 0;
    }
    return bytes;
  }
  if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->body.append(data, bytes);
  return bytes;
}

// Called by curl about once a second while a transfer waits: ends a connection that has been
// silent for the idle period. (curl's own low-speed limit averages over several seconds and
// so overshoots a short limit considerably.)
int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(context);
  if (uploaded != transfer->lastUploaded) {
    transfer->lastUploaded = uploaded;
    transfer->lastActivity = Clock::now();
  }
  if (transfer->idleTimeout.count() > 0 && Clock::now() - transfer->lastActivity >= transfer->idleTimeout) {
    transfer->idleExpired = true;
    return 1;
  }
  return 0;
}

}  // namespace

std::string joinUrl(std::string base, std::string_view path) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return base + "/" + std::string(path);
}

namespace {

std::string sizeText(std::size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// Runs a transfer already given its URL, method and headers.
Result<HttpReply> perform(CURL* curl, const HttpOptions& options, const HttpBodyCallback& onBody) {
  Transfer transfer;
  transfer.onBody = &onBody;
  transfer.idleTimeout = options.idleTimeout;
  transfer.maxBodyBytes = options.maxBodyBytes;
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (options.maxRedirects > 0) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(options.totalTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // whatever this libcurl can decompress

  const CURLcode code = curl_easy_perform(curl);

  if (transfer.thrown) return Result<HttpReply>::failure(exceptionText(transfer.thrown, "unknown error while reading the reply"));
  if (transfer.tooLarge) return Result<HttpReply>::failure("the reply is larger than " + sizeText(options.maxBodyBytes));
  const bool stoppedOnPurpose = code == CURLE_WRITE_ERROR && (transfer.stoppedByReader || transfer.stoppedForStatus);
  if (code != CURLE_OK && !stoppedOnPurpose) {
    if (transfer.idleExpired) {
      return Result<HttpReply>::failure("no data received for " + std::to_string(options.idleTimeout.count()) + " seconds");
    }
    return Result<HttpReply>::failure(errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code)));
  }
  HttpReply reply;
  reply.status = transfer.status;
  reply.statusText = transfer.statusText.empty() ? standardReason(transfer.status) : transfer.statusText;
  reply.body = std::move(transfer.body);
  return Result<HttpReply>::success(std::move(reply));
}

}  // namespace

Result<HttpReply> httpPost(const HttpPost& request, const HttpOptions& options, const HttpBodyCallback& onBody) {
  initialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return Result<HttpReply>::failure("the HTTP client could not be initialised");

  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // Without this, curl waits for a "100 Continue" before sending a large prompt.
  headers = curl_slist_append(headers, "Expect:");

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  auto reply = perform(curl, options, onBody);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

Result<HttpReply> httpGet(const std::string& url, const HttpOptions& options) {
  initialiseCurlOnce();
  CURL* curl = curl_easy_init();
  if (!curl) return Result<HttpReply>::failure("the HTTP client could not be initialised");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  auto reply = perform(curl, options, nullptr);
  curl_easy_cleanup(curl);
  return reply;
}

}  // namespace ombrel
