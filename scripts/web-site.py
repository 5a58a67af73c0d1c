#!/usr/bin/env python3
"""The web show's folder (build/web): `sizes` prints each file's size, plain and gzipped; `serve`
serves it on 127.0.0.1 (port 8000 unless --port says otherwise; 0 takes any free one) and prints
the address, until Ctrl-C. Any static web host serves the folder just as well.

Use: scripts/web-site.py sizes DIR
     scripts/web-site.py serve [--port N] DIR
"""

import argparse
import gzip
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly as it arrives only when it comes as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html"}

    def log_message(self, format, *args):
        sys.stderr.write("web-site: %s %s\n" % (self.address_string(), format % args))


def sizes(folder):
    total_plain = total_gzipped = 0
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        gzipped = len(gzip.compress(data, 9))
        total_plain += len(data)
        total_gzipped += gzipped
        print(f"  {name:<14} {len(data):>9} bytes  {gzipped:>9} gzipped")
    print(f"  {'together':<14} {total_plain:>9} bytes  {total_gzipped:>9} gzipped")


def serve(folder, port):
    def handler(*args, **kwargs):
        return Handler(*args, directory=folder, **kwargs)

    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.exit(f"web-site: cannot serve on 127.0.0.1:{port} ({error.strerror}); "
                 "make web-serve WEB_PORT=N takes another port")
    print(f"Serving the web show at http://127.0.0.1:{server.server_port}/ (Ctrl-C ends it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("command", choices=["sizes", "serve"])
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"web-site: {args.folder} holds no index.html (make web builds it)")
    if args.command == "sizes":
        sizes(args.folder)
    else:
        serve(args.folder, args.port)


if __name__ == "__main__":
    main()
