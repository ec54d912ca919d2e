"""Push credentials kept between runs, in a small JSON file."""

import base64
import json
import logging

from pelko.invalidations.wtp import WtpAuthData

LOGGER = logging.getLogger(__name__)


def save(path, auth_data):
    stored = {
        "credentials": auth_data.credentials.SerializeAsString(),
        "token": auth_data.token.SerializeAsString(),
    }
    path.write_text(json.dumps(
        {k: base64.b64encode(v).decode("ascii") for k, v in stored.items()}))


def load(path):
    """The stored auth data; empty ones when nothing is stored or what is
    stored is unreadable, so that the manager obtains new ones."""
    auth_data = WtpAuthData()
    if not path.exists():
        return auth_data
    try:
        stored = json.loads(path.read_text())
        parsed = (auth_data.credentials.ParseFromString(
                      base64.b64decode(stored["credentials"], validate=True))
                  and auth_data.token.ParseFromString(
                      base64.b64decode(stored["token"], validate=True)))
    except (ValueError, KeyError, TypeError):  # not JSON, not base64
        parsed = False
    if not parsed:
        LOGGER.warning("stored credentials in %s are corrupt; ignored", path)
        return WtpAuthData()
    return auth_data
