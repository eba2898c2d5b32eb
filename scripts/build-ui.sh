#!/usr/bin/env bash
# Builds the front end into $OMBREL_UI_OUT_DIR (default ui/dist). Installs the locked npm
# packages first when they are missing, so a plain cmake build works without `make deps`.
set -euo pipefail
cd "$(dirname "$0")/../ui"
if [ ! -d node_modules ] || [ ! -x node_modules/.bin/vite ]; then
  npm ci --no-audit --no-fund
fi
npm run --silent build
