#!/usr/bin/env python3
"""Writes four weeks of made-up logs (WEXO.UTG and SYSUSAGE.UTG) into the directory given,
in the forms wexo writes, each run with its run facts: the sample behind doc/wexa-report.png, which is made by

    python3 doc/sample_logs.py /tmp/sample
    WEXO=/tmp/sample wexa /OP /DP /SY --since=2026-11-23 --until=2026-12-18 \\
        --format=html > /tmp/sample/usage.html
    chromium --headless --disable-gpu --hide-scrollbars --window-size=1280,1480 \\
        --screenshot=doc/wexa-report.png file:///tmp/sample/usage.html

(as root, Chromium also needs --no-sandbox).
"""
import datetime
import os
import random
import sys

# Program, its argument strings, how often it runs, its typical seconds.
PROGRAMS = [
    ('vi', ['notes.txt', 'src/main.c', 'README.md', 'Makefile', 'src/report.c'], 20, 900),
    ('make', ['', 'test', 'all', 'install'], 25, 60),
    ('git', ['status', 'commit -a', 'log --oneline', 'push', 'diff'], 20, 8),
    ('gcc', ['-O2 -c src/main.c', '-g -c src/report.c'], 8, 20),
    ('python3', ['plot.py', 'fit.py data.csv'], 6, 300),
    ('ssh', ['build01', 'backup.example.org'], 4, 1500),
    ('latexmk', ['-pdf thesis.tex'], 4, 45),
    ('less', ['/var/log/syslog', 'out.txt'], 5, 120),
    ('rsync', ['-a photos/ nas:photos/'], 2, 600),
    ('man', ['rsync', 'wexa'], 3, 90),
    ('grep', ['-rn TODO src'], 6, 2),
    ('cargo', ['build', 'test'], 5, 150),
    ('gzip', ['-k big.tar'], 1, 30),
]


def reading(t):
    return '%d %02d %02d %02d:%02d:%02d.%02d' % (t.year - 1900, t.month, t.day, t.hour,
                                                 t.minute, t.second, t.microsecond // 10000)


# The share of its time a program spends on the CPU, its typical peak memory in KiB, and how
# often it fails.
COSTS = {'make': (0.8, 40000, 0.08), 'gcc': (0.9, 90000, 0.1), 'python3': (0.7, 60000, 0.05),
         'cargo': (0.85, 250000, 0.06), 'latexmk': (0.6, 70000, 0.04), 'git': (0.3, 12000, 0.02),
         'grep': (0.5, 4000, 0.3), 'gzip': (0.9, 3000, 0.0), 'rsync': (0.1, 8000, 0.02)}


def facts(name, seconds, chance):
    """The run-facts field that wexo writes after the arguments, from a random source of its
    own so that the runs themselves stay as they were."""
    busy, rss, failing = COSTS.get(name, (0.02, 6000, 0.0))
    user = seconds * busy * chance.uniform(0.6, 1.0)
    status = 'exit=%d' % (chance.choice([1, 2]) if chance.random() < failing else 0)
    return ' {[%s user=%.2f sys=%.2f rss=%d]}' % (
        status, int(user * 100) / 100, int(user * 15) / 100, int(rss * chance.uniform(0.5, 1.5)))


def main(directory):
    os.makedirs(directory, exist_ok=True)
    random.seed(7)
    chance = random.Random(11)
    weights = [program[2] for program in PROGRAMS]
    master, system = [], []
    day = datetime.date(2026, 11, 23)
    while day <= datetime.date(2026, 12, 18):
        midnight = datetime.datetime.combine(day, datetime.time())
        # Working days, a morning and an afternoon session each.
        sessions = []
        if day.weekday() < 5:
            sessions = [(8.4 + random.random() * 0.6, 12.3),
                        (13.1, 16.8 + random.random() * 1.5)]
        for start_hour, end_hour in sessions:
            t = midnight + datetime.timedelta(hours=start_hour)
            end = midnight + datetime.timedelta(hours=end_hour)
            system.append('on  %s \n' % reading(t))
            t += datetime.timedelta(seconds=random.randint(60, 400))
            while True:
                name, arguments, _, typical = random.choices(PROGRAMS, weights)[0]
                seconds = round(random.expovariate(1 / typical), 2)
                finish = t + datetime.timedelta(seconds=seconds)
                if finish > end:
                    break
                master.append('%s %s | %.2f {[%s]} {[%s]}%s\n' % (
                    reading(t), reading(finish), seconds, name, random.choice(arguments),
                    facts(name, seconds, chance)))
                t = finish + datetime.timedelta(seconds=random.randint(5, 600))
            system.append('off %s \n' % reading(end))
        day += datetime.timedelta(days=1)
    with open(os.path.join(directory, 'WEXO.UTG'), 'w') as log:
        log.writelines(master)
    with open(os.path.join(directory, 'SYSUSAGE.UTG'), 'w') as log:
        log.writelines(system)


if __name__ == '__main__':
    main(sys.argv[1])
