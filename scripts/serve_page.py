#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# serve_page.py -- serves the built page on this machine only (127.0.0.1),
# each file as its gzipped copy NAME.gz, made beside it when the page was
# built, to a browser that accepts gzip; the file itself to any other.
#
#   python3 scripts/serve_page.py PORT FOLDER
import email.utils
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # A first visit sends every header of every file: no more of them than
    # a browser needs.
    server_version = 'serve_page'
    sys_version = ''

    def send_error(self, code, message=None, explain=None):
        # What the page asks for that is not there (the competitions' list
        # of a competition's server) gets its status alone, not a page.
        self.send_response(code, message)
        self.send_header('Content-Length', '0')
        self.end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split('?')[0].endswith('/'):
            path = os.path.join(path, 'index.html')
        zipped = path + '.gz'
        accepted = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not accepted or not os.path.isfile(path) or not os.path.isfile(zipped):
            return super().send_head()
        modified = os.stat(path).st_mtime
        since = self.headers.get('If-Modified-Since')
        if since is not None:
            try:
                if int(modified) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_header('Vary', 'Accept-Encoding')
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        body = open(zipped, 'rb')
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(os.fstat(body.fileno()).st_size))
        self.send_header('Last-Modified', self.date_time_string(modified))
        self.end_headers()
        return body


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: serve_page.py PORT FOLDER')
    port, folder = int(sys.argv[1]), sys.argv[2]

    def handler(*arguments, **options):
        return PageHandler(*arguments, directory=folder, **options)

    http.server.ThreadingHTTPServer(('127.0.0.1', port), handler).serve_forever()


if __name__ == '__main__':
    main()
