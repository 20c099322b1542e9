"""Parses a received message with Python's email package: prints its headers of interest, the
text part, and for each attachment its file name and the path its decoded bytes were written to."""
import email
import email.policy
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
for header in ("To", "Subject", "From", "Bcc"):
    print("%s: %s" % (header, message.get(header, "")))
print("Date parsed: %s" % (message["Date"].datetime is not None))
if message["To"] is not None and message["To"].addresses:
    print("To names: %s" % "|".join(a.display_name for a in message["To"].addresses))
for index, part in enumerate(message.iter_parts()):
    if part.get_content_disposition() == "attachment":
        path = "%s.%d" % (sys.argv[1], index)
        with open(path, "wb") as out:
            out.write(part.get_payload(decode=True))
        print("attachment %s -> %s" % (part.get_filename(), path))
    else:
        print("text %r" % part.get_content())
