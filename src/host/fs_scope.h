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

#include <string>
#include <vector>

#include "core/result.h"

namespace ombrel {

class FsScope {
 public:
  // `folder` itself is allowed (pattern "folder").
  void allowExact(const std::string& folder);
  // Everything below `folder`, at any depth (pattern "folder/**").
  void allowTree(const std::string& folder);

  // The resolved absolute path when allowed; otherwise the refusal text naming the path.
  // Relative paths are refused: the page always names files absolutely.
  Result<std::string> check(const std::string& path) const;
  bool allows(const std::string& path) const { return check(path).ok(); }

 private:
  struct Root {
    std::string folder;  // resolved, without a trailing "/"
    bool tree = false;
  };
  std::vector<Root> m_roots;
};

// <prefix>/share/ombrel beside the running executable's bin folder. The front end and the forms
// are compiled in, so nothing needs to be there; the executable's own folder (often /usr/bin)
// is deliberately not the resource folder.
std::string resourceDirectory();

// The scope above, from the current environment (HOME, XDG_DATA_HOME, XDG_DESKTOP_DIR). Built on
// each call, so tests that change HOME see their own scope.
FsScope applicationFsScope();

}  // namespace ombrel
