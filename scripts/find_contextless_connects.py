"""Lists connect() calls whose receiver is a bare lambda (no context object).

Such a connection outlives the object the lambda captures; Qt 6.7 refuses
them under QT_NO_CONTEXTLESS_CONNECT, older Qt needs this check."""
import re
import sys


def contextless(text):
    for m in re.finditer(r'\bconnect\(', text):
        i, depth, args = m.end(), 1, ['']
        while depth and i < len(text):
            c = text[i]
            if c in '([{':
                depth += 1
            elif c in ')]}':
                depth -= 1
            if depth == 1 and c == ',':
                args.append('')
            elif depth > 0:
                args[-1] += c
            i += 1
        if len(args) == 3 and args[2].strip().startswith('['):
            yield text.count('\n', 0, m.start()) + 1


found = False
for path in sys.argv[1:]:
    with open(path, encoding='utf-8') as f:
        for line in contextless(f.read()):
            print(f'{path}:{line}: connect() without a context object', file=sys.stderr)
            found = True
sys.exit(1 if found else 0)
