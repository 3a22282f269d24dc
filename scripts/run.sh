#!/usr/bin/env bash
# Builds everything, starts the stand-in service on loopback (with its demo
# accounts) and opens the client. The service stops when the client exits.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/build.sh"

DATA="${XDG_DATA_HOME:-$HOME/.local/share}/orvane-standin"
mkdir -p "$DATA"
"$ROOT/build/service/orvane-standin" --port 8765 --db "$DATA/standin.sqlite3" &
SERVICE_PID=$!
trap 'kill $SERVICE_PID 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  curl -s -o /dev/null http://127.0.0.1:8765/api/v1/auth/me && break
  sleep 0.1
done
"$ROOT/build/src/orvane"
