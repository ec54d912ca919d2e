"""The records of the stream transport's downstream body.

Each record is its length in decimal, a line feed, and a JSON array holding
one pair whose second element is an array holding the message.
"""

import json

DRAIN = {"message_type": "control", "control_type": "CONNECTION_DRAINING"}
# A control message that the client logs and otherwise ignores: keeps an
# idle connection inside the client's idle limit.
HEARTBEAT = {"message_type": "control", "control_type": "HEARTBEAT"}
DEATH = {"category": "DataMessageOfDeath"}


def data_message(message_id, topic, data):
    return {"message_id": message_id, "from": topic, "data": data}


def record(sequence, message):
    value = json.dumps([[sequence, [message]]], separators=(",", ":"))
    value = value.encode("utf-8")
    return b"%d\n" % len(value) + value
