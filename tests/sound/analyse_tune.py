"""Checks a recording of the start-up tune: raw signed 16-bit little-endian
mono samples, and the time from the start of the recording to the program's
end.

whole: seven tones of the tune's player-tick lengths and timer divisors, one
straight after another, and nothing after the program has ended.
cut: the program ended while the last tones sounded; the sound, without a
gap until then, stops with it.

usage: analyse_tune.py whole|cut RECORDING RATE PROGRAM_END_SECONDS
"""
import sys

import numpy as np

TIMER_HZ = 1193180
TICK_CYCLES = 2048
TUNE = [(1193, 99), (238, 66), (397, 99), (595, 66), (297, 99), (238, 66), (198, 330)]
LOUD = 1000            # the player's square wave is +-8192; silence is 0
WINDOW = 96            # samples over which the local pitch is counted
SHORTEST_RUN = 48      # pitch runs shorter than this lie across a join
PITCH_TOLERANCE = 0.005
CUT_LATENCY = 0.15     # seconds the sound may run on past the program's end


NAME = sys.argv[1] if len(sys.argv) > 1 else "?"


def fail(message):
    print("recorded tune, %s: FAIL: %s" % (NAME, message))
    sys.exit(1)


def local_pitch(wave, rate):
    """Pitch at each sample: sign changes within a window centred on it."""
    high = wave > 0
    changes = np.concatenate(([0], (high[1:] != high[:-1]).astype(np.int64)))
    total = np.concatenate(([0], np.cumsum(changes)))
    half = WINDOW // 2
    index = np.arange(len(wave))
    lo = np.clip(index - half, 0, len(wave))
    hi = np.clip(index + half, 0, len(wave))
    counts = total[hi] - total[lo]
    return counts * rate / (2.0 * np.maximum(hi - lo, 1))


def pitch_runs(wave, rate):
    """Splits the sound into runs of one pitch: [start, end) and a label."""
    candidates = np.array(sorted({TIMER_HZ / d for d, _ in TUNE}))
    pitch = np.maximum(local_pitch(wave, rate), 1.0)
    labels = np.argmin(np.abs(np.log(pitch[:, None] / candidates[None, :])), axis=1)
    edges = np.nonzero(labels[1:] != labels[:-1])[0] + 1
    starts = np.concatenate(([0], edges))
    ends = np.concatenate((edges, [len(wave)]))
    runs = [[s, e] for s, e in zip(starts, ends)]
    # Where one tone gives way to the next the window sees both pitches and
    # passes through others for a few samples: the join is in the middle.
    merged = []
    pending = None
    for s, e in runs:
        if e - s < SHORTEST_RUN:
            pending = s if pending is None else pending
            continue
        if pending is not None and merged:
            middle = (pending + s) // 2
            merged[-1][1] = middle
            s = middle
        elif pending is not None:
            s = pending
        pending = None
        merged.append([s, e])
    if pending is not None and merged:
        merged[-1][1] = len(wave)
    return merged


def exact_join(wave, estimate, divisor, rate):
    """The sample at which a tone of this divisor begins, near the estimate.

    Each tone starts its square wave afresh, high, so from its first sample on
    the recording is that wave exactly. The earliest place where it fits is the
    join; later fits lie whole periods on. Without an exact fit (the sound went
    through a resampler) the estimate stands.
    """
    span = 2 * WINDOW
    index = np.arange(span, dtype=np.int64)
    period = divisor * rate
    template = np.where((index * TIMER_HZ) % period < period // 2, 1, -1)
    for p in range(max(estimate - WINDOW, 0), min(estimate + WINDOW, len(wave) - span)):
        if np.array_equal(np.sign(wave[p:p + span]), template):
            return p
    return estimate


def measured_pitch(wave, rate):
    """Pitch from the rising edges inside one tone, its ends left out."""
    inner = wave[WINDOW:-WINDOW] if len(wave) > 3 * WINDOW else wave
    high = inner > 0
    rising = np.nonzero(high[1:] & ~high[:-1])[0]
    if len(rising) < 2:
        return 0.0
    return (len(rising) - 1) * rate / float(rising[-1] - rising[0])


def main():
    if len(sys.argv) != 5 or NAME not in ("whole", "cut"):
        fail("usage: analyse_tune.py whole|cut RECORDING RATE PROGRAM_END_SECONDS")
    samples = np.fromfile(sys.argv[2], dtype="<i2").astype(np.int32)
    rate = int(sys.argv[3])
    program_end = float(sys.argv[4])
    tick = TICK_CYCLES * rate / TIMER_HZ

    loud = np.nonzero(np.abs(samples) > LOUD)[0]
    if len(loud) == 0:
        fail("nothing was heard (%d samples recorded)" % len(samples))
    first, last = loud[0], loud[-1] + 1
    # The recording must go on past the program's end, and be silent there.
    if len(samples) < (program_end + 0.3) * rate:
        fail("the recording stops before the program's end")
    allowed = CUT_LATENCY if NAME == "cut" else 0.0
    if last > (program_end + allowed) * rate:
        fail("sound %.3f s after the program ended" % (last / rate - program_end))
    sound = samples[first:last]
    quiet = np.abs(sound) <= LOUD
    if quiet.any():
        at = np.nonzero(quiet)[0][0]
        fail("a gap in the sound %.1f ms after it began" % (at * 1000.0 / rate))
    heard_ticks = (last - first) / tick
    if NAME == "cut":
        # The program ends once the seventh call has returned, at tick 429 of
        # the player, which runs a device buffer (some 17 ticks) ahead of
        # what is heard; the rest of the tune is cut off.
        if heard_ticks < 300:
            fail("%.0f ticks heard: the tune stopped too early" % heard_ticks)
        if heard_ticks >= 700:
            fail("%.0f ticks heard: the sound was not cut off with the program" % heard_ticks)
        print("recorded tune, cut: OK (%.0f of 825 ticks, the last %+.3f s from the program's end)"
              % (heard_ticks, last / rate - program_end))
        return

    runs = pitch_runs(sound, rate)
    for i in range(1, len(runs)):
        divisor = int(round(TIMER_HZ / measured_pitch(sound[runs[i][0]:runs[i][1]], rate)))
        join = exact_join(sound, runs[i][0], divisor, rate)
        runs[i - 1][1] = runs[i][0] = join
    report = []
    problems = []
    for i, (s, e) in enumerate(runs):
        ticks = (e - s) / tick
        pitch = measured_pitch(sound[s:e], rate)
        report.append("%.1f ticks at %.1f Hz" % (ticks, pitch))
        if i < len(TUNE):
            divisor, length = TUNE[i]
            if abs(ticks - length) > 1.0:
                problems.append("tone %d lasts %.1f ticks, not %d" % (i + 1, ticks, length))
            expected = TIMER_HZ / divisor
            if abs(pitch - expected) > expected * PITCH_TOLERANCE:
                problems.append("tone %d sounds at %.1f Hz, not %.1f" % (i + 1, pitch, expected))
    if len(runs) != len(TUNE):
        problems.append("%d tones heard, not %d" % (len(runs), len(TUNE)))


    print("recorded tune, whole: %s" % "; ".join(report))
    if problems:
        fail("; ".join(problems))
    print("recorded tune, whole: OK (%d ticks in all, from %.3f s into the recording)"
          % (round((last - first) / tick), first / rate))


main()
