#!/usr/bin/python3
"""Reads a message spooled by smtp_server.py with Python's own e-mail parser
and prints, as JSON, what the tests check: the decoded subject, sender and
recipient names and addresses, the body text, the Date header and whether
every line of the raw message ends in CRLF."""
import email
import json
import sys
from email import policy

record = json.load(open(sys.argv[1], encoding="utf-8"))
raw = record["content"]
message = email.message_from_string(raw, policy=policy.default)
sender = message["from"].addresses[0]
to = message["to"].addresses[0]
print(json.dumps({
    "rcpt_tos": record["rcpt_tos"],
    "mail_from": record["mail_from"],
    "peer_port": record["peer_port"],
    "authenticated": record["authenticated"],
    "subject": str(message["subject"]),
    "from_name": sender.display_name,
    "from_address": sender.addr_spec,
    "to_name": to.display_name,
    "to_address": to.addr_spec,
    "date": str(message["date"]) if message["date"] else "",
    "message_id": str(message["message-id"] or ""),
    "body": message.get_body().get_payload(decode=True).decode("utf-8"),
    "crlf_only": "\n" not in raw.replace("\r\n", ""),
    "longest_line": max(len(line) for line in raw.split("\r\n")),
}))
