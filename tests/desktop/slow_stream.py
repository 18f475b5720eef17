#!/usr/bin/env python3
"""A live radio stand-in for the desktop tests: serves one MP3 file over HTTP on loopback,
looped forever at about its real bit rate, so a recording of it keeps running until stopped.
Prints the port it listens on, then serves until killed."""
import http.server
import sys
import time

data = open(sys.argv[1], 'rb').read()


class Stream(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Type', 'audio/mpeg')
        self.end_headers()
        try:
            while True:
                for i in range(0, len(data), 4000):  # 4000 bytes per 0.25 s: 128 kbit/s
                    self.wfile.write(data[i:i + 4000])
                    self.wfile.flush()
                    time.sleep(0.25)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Stream)
print(server.server_address[1], flush=True)
server.serve_forever()
