#pragma once
// The file-system scope: the folders the page may reach through the file operations. A path is
// allowed when, after every symbolic link in it is resolved and "." and ".." are folded, it
// equals one of the exact roots or lies below one of the tree roots. Resolving first matters:
// a link inside the home folder that points at /etc must not open /etc.
//
// The application's scope:
//   $RESOURCE/**            the application's resource folder
//   $APPDATA/**             the per-application data folder ("settings.json")
//   $HOME/.ombrel, /**      the user configuration folder
//   $HOME, $HOME/**         the tax workspace and documents the user imports
//   $DESKTOP/**             documents on the desktop
// Writes besides never reach $HOME/.* except $HOME/.ombrel and $APPDATA.

#include <string>
#include <vector>

#include "core/result.h"

namespace ombrel {

class FsScope {
 public:
  // `folder` itself is allowed (pattern "folder"). `label` names it for people ("your home
  // folder") when a refusal explains the scope.
  void allowExact(const std::string& folder, const std::string& label = "");
  // Everything below `folder`, at any depth (pattern "folder/**").
  void allowTree(const std::string& folder, const std::string& label = "");

  // The resolved absolute path when allowed; otherwise the refusal text naming the path.
  // Relative paths are refused: the page always names files absolutely. A leading "~" stands
  // for the home folder, as in a shell.
  Result<std::string> check(const std::string& path) const;
  bool allows(const std::string& path) const { return check(path).ok(); }

  // What a folder check does with a folder that does not exist yet.
  enum class Missing {
    Refuse,  // "The folder ... does not exist"
    Create,  // made, with its missing parents, private to the user
    Allow,   // accepted as it is and not created: a later write makes it
  };
  // A folder a person chose (the tax folder, an export destination): absolute or starting with
  // "~", inside the scope, and a folder (not a file, nor below one). Each way of going wrong
  // has its own message, and the scope is explained in words with the folders it allows.
  Result<std::string> checkFolder(const std::string& path, Missing missing) const;

  // The allowed folders in words: "your home folder (/home/ana)"; folders inside another
  // allowed tree are not listed again.
  std::string describe() const;
  // Writes are checked as reads are, and besides never reach an entry of `home` whose name
  // starts with "." (shell start-up files, ~/.ssh, ~/.config, ...) unless the path lies in one of
  // `ownFolders` (the product's own configuration and data folders).
  void protectDotEntries(const std::string& home, const std::vector<std::string>& ownFolders);
  Result<std::string> checkWrite(const std::string& path) const;

 private:
  struct Root {
    std::string folder;  // resolved, without a trailing "/"
    bool tree = false;
    std::string label;
  };
  bool allowsResolved(const std::string& resolved) const;
  std::vector<Root> m_roots;
  std::string m_protectedHome;            // resolved; empty when nothing is protected
  std::vector<std::string> m_ownFolders;  // resolved
};

// "~" and "~/x" with the home folder put in; every other path unchanged.
std::string expandHome(const std::string& path);

// <prefix>/share/ombrel beside the running executable's bin folder. The front end and the forms
// are compiled in, so nothing needs to be there; the executable's own folder (often /usr/bin)
// is deliberately not the resource folder.
std::string resourceDirectory();

// The scope above, from the current environment (HOME, XDG_DATA_HOME, XDG_DESKTOP_DIR). Built on
// each call, so tests that change HOME see their own scope.
FsScope applicationFsScope();

}  // namespace ombrel
