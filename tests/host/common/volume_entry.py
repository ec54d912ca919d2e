"""The host's record of one volume."""

import dataclasses
import enum


class DeviceType(enum.Enum):
    UNKNOWN = 0
    REMOVABLE = 1
    INTERNAL = 2
    NETWORK = 3
    RAM = 4


@dataclasses.dataclass(frozen=True, kw_only=True)
class VolumeEntry:
    volume: str
    mountpoint: str
    device_file: str
    device_number: int
    uuid: bytes | None
    model: str | None
    device_type: DeviceType
    label: str
    filesystem: bytes
    size: int
