"""IsFAT: the file-system test of a handle's volume, cached per volume."""

import itertools
import logging
import os
import types

import pytest

from windows import volumes
from windows import winwrap

from scripting import SerialOfDevice, Volume

_serial_numbers = itertools.count(1)


@pytest.fixture
def serial_number():
    """A cache slot that no other test has used: the cache lives as long as
    the module."""
    return next(_serial_numbers)


@pytest.fixture
def handle(tmp_path):
    """A handle object on a file, and the serial number of its volume."""
    with open(tmp_path / "file", "w") as file:
        yield (types.SimpleNamespace(handle=file.fileno()),
               SerialOfDevice(os.fstat(file.fileno()).st_dev))


@pytest.fixture
def script_file_system(script_volumes, handle):
    """Scripts the file system of the handle's volume."""
    def Script(file_system):
        script_volumes(Volume(1, "E:\\", serial_number=handle[1],
                              file_system=file_system))
    return Script


@pytest.mark.parametrize("file_system, is_fat", [
    ("FAT32", True),
    ("exFAT", True),
    ("fat32", True),
    ("FAT", False),
    ("NTFS", False),
    ("FAT32 ", False),
    ("ext4", False),
])
def test_is_fat(script_file_system, handle, serial_number, file_system, is_fat):
    script_file_system(file_system)
    assert volumes.IsFAT(serial_number, handle[0]) is is_fat


def test_answer_is_cached_per_serial_number(script_file_system, handle, serial_number):
    script_file_system("FAT32")
    assert volumes.IsFAT(serial_number=serial_number, handle=handle[0]) is True
    script_file_system("NTFS")
    assert volumes.IsFAT(serial_number, handle[0]) is True
    assert volumes.IsFAT(serial_number + 10**6, handle[0]) is False


def test_refresh_empties_the_cache(script_file_system, handle, serial_number,
                                   volume_info):
    script_file_system("FAT32")
    assert volumes.IsFAT(serial_number, handle[0]) is True
    script_file_system("NTFS")
    volume_info.AllVolumeEntries()
    assert volumes.IsFAT(serial_number, handle[0]) is False


def test_failed_refresh_keeps_the_cache(script_volumes, handle, serial_number,
                                        volume_info):
    script_volumes(Volume(1, "E:\\", serial_number=handle[1], file_system="exFAT"))
    assert volumes.IsFAT(serial_number, handle[0]) is True
    script_volumes(Volume(1, "E:\\", serial_number=handle[1], file_system="NTFS"),
                   failures={"FindFirstVolumeW": 5})
    with pytest.raises(volumes.WindowsError):
        volume_info.AllVolumeEntries()
    assert volumes.IsFAT(serial_number, handle[0]) is True


def test_windows_error_is_logged_answered_false_and_not_cached(
        script_file_system, handle, serial_number, log):
    script_file_system("FAT32")
    descriptor = os.open(__file__, os.O_RDONLY)
    os.close(descriptor)
    assert volumes.IsFAT(serial_number, types.SimpleNamespace(handle=descriptor)) is False
    [record] = log.records
    assert (record.levelno, record.msg, record.args) == (logging.ERROR, "WindowsError", ())
    assert isinstance(record.exc_info[1], volumes.WindowsError)
    assert volumes.IsFAT(serial_number, handle[0]) is True


@pytest.mark.parametrize("handle_object, error", [
    (object(), AttributeError),
    (types.SimpleNamespace(handle="3"), TypeError),
    (types.SimpleNamespace(handle=2**64), OverflowError),
])
def test_other_errors_propagate(serial_number, handle_object, error):
    with pytest.raises(error):
        volumes.IsFAT(serial_number, handle_object)


def test_windows_error_is_the_one_bound_in_the_module(machine_volumes, monkeypatch,
                                                      serial_number):
    monkeypatch.setattr(volumes, "WindowsError", LookupError)
    with pytest.raises(winwrap.WindowsError):
        volumes.IsFAT(serial_number, types.SimpleNamespace(handle=-1))
