"""Prints the source list of a folder for the CMake files, grouped by
subfolder, one file a line: python3 scripts/source_lists.py src/core."""
import os
import sys

root = sys.argv[1]
base = os.path.dirname(root) if len(sys.argv) < 3 else sys.argv[2]
for sub in sorted(os.listdir(root)):
    d = os.path.join(root, sub)
    if not os.path.isdir(d):
        continue
    files = sorted(f for f in os.listdir(d) if f.endswith(('.h', '.cpp')))
    if not files:
        continue
    print(f'  # {os.path.relpath(d, base)}')
    for f in files:
        print(f'  {os.path.relpath(os.path.join(d, f), base)}')
