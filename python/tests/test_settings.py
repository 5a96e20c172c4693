"""The counter's settings by name against the simulated counter: each set and read back, a bad
value refused before it is sent, a value kept otherwise told, a settings file under the same names."""

import enum
import warnings

import pytest

import ql785
from ql785.files import read_settings_file
from ql785.settings import BY_NAME, SETTINGS, CountMode, GateMode, LevelMode, SourceB, from_record

FAST = ["--seed", "7", "--setup", "CP2,1E4"]

# A value each kind of setting takes on the simulated counter, other than its power-on one.
CHANGED = {"V": 0.25, "counts": 5000.0, "": 123}
CHANGED_SECONDS = {"dwell_time": 0.005, "gate_a.delay": 2e-6, "gate_b.delay": 4e-6, "gate_a.width": 1e-6,
                   "gate_b.width": 2e-6, "gate_a.delay_step": 1e-8, "gate_b.delay_step": 3e-8}  # fmt: skip


def changed(entry):
    if issubclass(entry.kind, enum.IntEnum):
        return list(entry.kind)[-1]
    if entry.unit == "s":
        return CHANGED_SECONDS[entry.name]
    return CHANGED[entry.unit]


def named(settings, name):
    group, _, field = name.rpartition(".")
    return getattr(getattr(settings, group), field) if group else getattr(settings, field)


@pytest.fixture(scope="module")
def remote(build_dir, tmp_path_factory):
    with ql785.session(tmp_path_factory.mktemp("settings"), simulator_options=FAST) as remote:
        yield remote


def test_every_named_setting_is_set_and_read_back_and_a_settings_file_has_the_same_names(remote):
    before = remote.settings.as_dict()
    with warnings.catch_warnings():
        warnings.simplefilter("error", ql785.SettingAdjusted)  # each is kept as sent
        for entry in SETTINGS:
            group, _, field = entry.name.rpartition(".")
            setattr(getattr(remote.settings, group) if group else remote.settings, field, changed(entry))
    for entry in SETTINGS:
        value = named(remote.settings, entry.name)
        assert value == pytest.approx(changed(entry), rel=1e-6) and type(value) is type(changed(entry)), entry.name
        assert remote.settings[entry.mnemonic] == value
    everything = remote.settings.as_dict()
    assert list(everything) == [entry.name for entry in SETTINGS]
    assert everything == {entry.name: pytest.approx(changed(entry), rel=1e-6) for entry in SETTINGS}
    remote.save_settings("named")
    assert from_record(read_settings_file(remote.directory / "named.785").settings) == everything
    for name, value in before.items():
        remote.settings.set(name, value)
    assert remote.settings.as_dict() == before


def test_options_are_taken_by_name_and_the_mnemonics_go_on_working(remote):
    remote.settings.port_1.mode = "scanning"
    assert remote.settings.port_1.mode is LevelMode.SCANNING
    remote.settings.gate_b.mode = GateMode.FIXED
    assert remote.settings["GM1"] == GateMode.FIXED == 1
    remote.settings["CI1"] = 1  # counter B's option list index, as the settings file keeps it
    assert remote.settings.counter_b.source is SourceB.INPUT_2
    remote.settings.counter_b.source = "INPUT_1"
    remote.settings.port_1.mode = LevelMode.FIXED
    remote.settings.gate_b.mode = "CW"
    assert remote.settings.all()["CI1"] == 0 and list(remote.settings.all()) == list(remote.settings)


@pytest.mark.parametrize(
    "name, value, message",
    [
        ("points", 0, "points: 0 is outside 1 to 2000"),
        ("points", 2001, "outside 1 to 2000"),
        ("points", 2.5, "points: a whole number, not 2.5"),
        ("points", "200", "points: a number, not '200'"),
        ("dwell_time", -0.001, "dwell_time: -0.001 is outside 0 s or more"),
        ("gate_a.delay", float("nan"), "gate_a.delay: nan is outside 0 s or more"),
        ("trigger.level", float("inf"), "trigger.level: inf is outside a finite number V"),
        ("counter_t.preset", 0.5, "counter_t.preset: 0.5 is outside 1 counts or more"),
        ("count_mode", "A_FOR_B", "none of A_B_FOR_PRESET_T, A_MINUS_B_FOR_PRESET_T, A_PLUS_B_FOR_PRESET_T, A_FOR_PRESET_B"),
        ("counter_b.source", 1, "counter_b.source: 1 is none of INPUT_1, INPUT_2"),
        ("port_2.mode", GateMode.SCANNING, "port_2.mode: <GateMode.SCANNING: 2> is none of FIXED, SCANNING"),
        ("display_mode", True, "none of CONTINUOUS, HOLD"),
    ],
    ids=["points-none", "points-past-a-scan", "points-fraction", "points-text", "dwell-negative",
         "delay-nan", "level-infinite", "preset-below-1", "mode-no-option", "source-bare-number",
         "option-of-another-setting", "option-bool"],  # fmt: skip
)
def test_a_bad_value_is_refused_before_it_is_sent(remote, name, value, message):
    before = remote.settings.as_dict()
    group, _, field = name.rpartition(".")
    with pytest.raises(ValueError, match=message.replace("(", r"\(").replace(")", r"\)")):
        setattr(getattr(remote.settings, group) if group else remote.settings, field, value)
    assert remote.settings.as_dict() == before


def test_an_unknown_setting_is_refused_by_name(remote):
    with pytest.raises(KeyError, match="'XX9' is no setting"):
        remote.settings["XX9"] = 1
    assert "gate_a.delay" in remote.settings and "GD0" in remote.settings and "XX9" not in remote.settings


def test_a_value_the_counter_keeps_otherwise_is_told_with_both(remote):
    with pytest.warns(ql785.SettingAdjusted) as told:
        kept = remote.settings.set("gate_a.delay", 2e-3)  # the simulated counter's gates end at 1 ms
    assert kept == pytest.approx(1e-3) and remote.settings.gate_a.delay == kept
    (warning,) = told
    assert (warning.message.setting, warning.message.sent, warning.message.kept) == ("gate_a.delay", 2e-3, kept)
    with warnings.catch_warnings():
        warnings.simplefilter("error", ql785.SettingAdjusted)
        with pytest.raises(ql785.SettingAdjusted, match="gate_a.delay: the counter kept 0.001, not 0.002"):
            remote.settings.gate_a.delay = 2e-3
        # Three significant digits go out: that is no adjustment by the counter.
        assert remote.settings.set("dwell_time", 0.012345) == pytest.approx(0.0123, rel=1e-6)
        remote.settings.gate_a.delay = 0.0
        remote.settings.count_mode = CountMode.A_B_FOR_PRESET_T


def test_every_setting_has_a_name_a_unit_where_the_counter_has_one_and_its_mnemonic_once():
    assert len({entry.mnemonic for entry in SETTINGS}) == len(SETTINGS) == len(BY_NAME)
    assert {entry.unit for entry in SETTINGS if entry.kind is float} == {"s", "V", "counts"}
    assert all(entry.unit == "" for entry in SETTINGS if entry.kind is not float)


def test_a_client_that_connects_as_soon_as_the_program_listens_reads_the_counters_settings(tmp_path):
    # At the counter's own pace the greeting takes a while; a client answered during it would
    # read a record not yet filled (a preset of 0 where the counter holds 10,000).
    options = ["--seed", "7", "--wire-timing", "--setup", "CP2,1E4"]
    with ql785.session(tmp_path, simulator_options=options) as remote:
        assert remote.settings["CP2"] == 1e4
