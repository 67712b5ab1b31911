#!/usr/bin/env python3
"""A returning player's save: settings.db with the first start and the tutorial behind them.

    make_save.py OUT.db
"""
import os
import sqlite3
import sys

out = sys.argv[1]
if os.path.exists(out):
    os.remove(out)
db = sqlite3.connect(out)
db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
db.executemany("INSERT INTO settings VALUES (?, ?)", [("firstTimeInTheGame", 1), ("jumpHelpCompleted", 1)])
db.commit()
db.close()
