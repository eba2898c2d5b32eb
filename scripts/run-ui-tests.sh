#!/usr/bin/env bash
# The front end's tests: the linter and the formatting check (ESLint with typescript-eslint,
# Prettier), component tests (Vitest, simulated DOM), then browser mode in
# Debian's Chromium (playwright-core under node's test runner). The window's own test runs
# with the C++ tests (test_app, offscreen).
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cd "$root/ui"
if [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/vitest ] || [ ! -d node_modules/eslint ]; then
  npm ci --no-audit --no-fund
fi
npx tsc --noEmit
npx eslint .
npx prettier --check . >/dev/null || { npx prettier --list-different .; echo 'run: make format'; exit 1; }
npx vitest run
OMBREL_BIN="$build/bin/ombrel" node --test --test-concurrency=1 tests/*.test.mjs
