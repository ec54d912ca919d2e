"""Push credentials kept between runs, in a small JSON file."""

import base64
import json

from pelko.invalidations.wtp import WtpAuthData


def save(path, auth_data):
    stored = {
        "credentials": auth_data.credentials.SerializeAsString(),
        "token": auth_data.token.SerializeAsString(),
    }
    path.write_text(json.dumps(
        {k: base64.b64encode(v).decode("ascii") for k, v in stored.items()}))


def load(path):
    """The stored auth data; empty ones when nothing is stored."""
    auth_data = WtpAuthData()
    if path.exists():
        stored = json.loads(path.read_text())
        auth_data.credentials.ParseFromString(
            base64.b64decode(stored["credentials"]))
        auth_data.token.ParseFromString(base64.b64decode(stored["token"]))
    return auth_data
