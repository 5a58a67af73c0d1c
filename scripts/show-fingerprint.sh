#!/usr/bin/env bash
# Fingerprints what the show draws and plays, to prove that a change of the code's shape left its
# behaviour alone: the checksum of every frame of the whole show (decoded pixels, as the capture
# tool draws them), of the capture's soundtrack and of the whole song rendered by the song tool.
# Two fingerprints of the same behaviour are the same file.
# Use: scripts/show-fingerprint.sh BUILD_DIR OUT_FILE [FPS]   (FPS default 60)
set -euo pipefail
build="$1" out="$2" fps="${3:-60}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/frames"
"$build/tools/capture/qelv-capture" --fps "$fps" --frames "$work/frames" --wav "$work/show.wav" >/dev/null 2>&1
"$build/tools/song/qelv-song" wav -o "$work/song.wav" >/dev/null
{
    echo "# frames at $fps fps"
    ffmpeg -loglevel error -framerate "$fps" -i "$work/frames/frame-%05d.png" -f framemd5 - | grep -v '^#'
    echo "# sound"
    (cd "$work" && md5sum show.wav song.wav)
} >"$out"
echo "$(grep -c '^0,' "$out") frames; $(tail -2 "$out" | tr '\n' ' ')"
