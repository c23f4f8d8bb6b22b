"""A small protocol-buffers writer for SBK books in tests."""


def varint(value):
    value &= (1 << 64) - 1  # negative values take ten bytes, as signed fields are written
    out = bytearray()
    while value >= 0x80:
        out.append(value & 0x7F | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def key(field, wire_type):
    return varint(field << 3 | wire_type)


def integer(field, value):
    return key(field, 0) + varint(value)


def text(field, data):
    data = data.encode() if isinstance(data, str) else data
    return key(field, 2) + varint(len(data)) + data


def word(usi):
    """The SBK move word of a USI board move or drop."""
    file_of = lambda c: int(c)
    rank_of = lambda c: ord(c) - ord("a") + 1
    if usi[1] == "*":
        return ("PLNSGBR".index(usi[0]) + 1) << 24 | file_of(usi[2]) << 12 | rank_of(usi[3]) << 8
    promote = 1 << 19 if usi.endswith("+") else 0
    return promote | file_of(usi[2]) << 12 | rank_of(usi[3]) << 8 | file_of(usi[0]) << 4 | rank_of(usi[1])


def move(usi=None, next_id=None, evaluation=None, weight=None, raw=None):
    body = b""
    if usi is not None or raw is not None:
        body += integer(1, raw if raw is not None else word(usi))
    if evaluation is not None:
        body += integer(2, evaluation)
    if weight is not None:
        body += integer(3, weight)
    if next_id is not None:
        body += integer(4, next_id)
    return text(9, body)


def evaluation(value=None, depth=None, sel_depth=None, nodes=None, variation=None, engine_name=None):
    body = b""
    for field, number in [(1, value), (2, depth), (3, sel_depth), (4, nodes)]:
        if number is not None:
            body += integer(field, number)
    for field, words in [(5, variation), (6, engine_name)]:
        if words is not None:
            body += text(field, words)
    return text(10, body)


def state(state_id=None, sfen=None, moves=(), evals=(), comment=None, games=None, won_black=None, won_white=None):
    body = b""
    if state_id is not None:
        body += integer(1, state_id)
    for field, number in [(4, games), (5, won_black), (6, won_white)]:
        if number is not None:
            body += integer(field, number)
    if sfen is not None:
        body += text(7, sfen)
    if comment is not None:
        body += text(8, comment)
    return text(3, body + b"".join(moves) + b"".join(evals))


def book(*states, author=None, description=None):
    head = b""
    if author is not None:
        head += text(1, author)
    if description is not None:
        head += text(2, description)
    return head + b"".join(states)
