"""The volume table of this machine, through the Win32 layer's mount table."""

import os

import pytest

from common.volume_entry import DeviceType
from windows import volumes

from scripting import SerialOfDevice

# Directories on real file systems: the root and this checkout.
PATHS = ["/", os.path.dirname(os.path.abspath(__file__))]


@pytest.fixture
def entries(machine_volumes, volume_info):
    return volume_info.AllVolumeEntries()


@pytest.mark.parametrize("path", PATHS)
def test_device_number_of_a_path_finds_its_volume(entries, volume_info, path):
    device = os.stat(path).st_dev
    entry = volume_info.GetVolumeEntryForDeviceNumber(device)
    if device >= 2**32:
        # Its volume's serial number is a hash of the device number.
        assert entry is None
        return
    assert entry is not None
    assert entry.device_number == SerialOfDevice(device)
    assert entry.volume == volumes.FindVolumeID(os.stat(path))
    assert volumes.GetVolumeInformation(entry.mountpoint)[1] == entry.device_number


def test_entries_are_well_formed(entries):
    assert entries
    for volume_id, entry in entries.items():
        assert volume_id == entry.volume == "serial:%d" % entry.device_number
        assert volumes.VOLUME_NAME_GUID_MATCHER.match(entry.device_file).group(1) == (
            entry.uuid.decode())
        assert entry.mountpoint.endswith("\\")
        assert entry.mountpoint in volumes._GetVolumePathNamesForVolumeName(
            entry.device_file)
        assert entry.filesystem == entry.filesystem.lower()
        assert isinstance(entry.label, str)
        assert isinstance(entry.device_type, DeviceType)
        assert entry.size >= 0


def test_volume_names_are_distinct(machine_volumes):
    names = volumes._ListVolumeNames()
    assert names and len(set(names)) == len(names)


def test_handle_and_root_report_the_same_volume(entries, volume_info):
    with open(__file__) as file:
        by_handle = volumes.GetVolumeInformationByHandle(file.fileno())
    entry = volume_info.GetVolumeEntryForDeviceNumber(os.stat(__file__).st_dev)
    assert by_handle == volumes.GetVolumeInformation(entry.mountpoint)
