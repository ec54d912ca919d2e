"""Fixtures of the windows.volumes tests."""

import json
import logging

import pytest

from windows import volumes

FIXTURE_VARIABLE = "PELKO_VOLUMES_FIXTURE"


@pytest.fixture
def script_volumes(tmp_path, monkeypatch):
    """Replaces the machine's volumes by a scripted table.

    Returns a function taking the volumes (as scripting.Volume makes them)
    and the table's other members. The layer reads the table again at every
    call, so a test may script it anew.
    """
    path = tmp_path / "volumes.json"
    monkeypatch.setenv(FIXTURE_VARIABLE, str(path))

    def Script(*scripted_volumes, **table):
        table["volumes"] = list(scripted_volumes)
        path.write_text(json.dumps(table), encoding="utf-8")

    return Script


@pytest.fixture
def machine_volumes(monkeypatch):
    """The machine's own volumes."""
    monkeypatch.delenv(FIXTURE_VARIABLE, raising=False)


@pytest.fixture
def log(caplog):
    """The module's log records, debug level included."""
    caplog.set_level(logging.DEBUG, logger=volumes.LOGGER.name)
    return caplog


@pytest.fixture
def volume_info():
    """A new VolumeInfo: the registry's Singleton keeps the class as __wrapped__."""
    return volumes.VolumeInfo.__wrapped__()
