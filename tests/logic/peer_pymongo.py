"""An independent MongoDB client that reads what Kelvaro stored.

Reads a JSON object from standard input (port, CA file, account, database and
the expected keys per collection) and checks that every collection holds
exactly one document with "id" 1 whose keys, after the server's "_id", are
the record's keys in the record's order. Prints "ok" or one line per finding;
never the account's password.
"""
import json
import sys

import pymongo


def main():
    auftrag = json.load(sys.stdin)
    client = pymongo.MongoClient(
        host="127.0.0.1",
        port=int(auftrag["port"]),
        username=auftrag["user"],
        password=auftrag["password"],
        authSource="admin",
        tls=True,
        tlsCAFile=auftrag["ca"],
        serverSelectionTimeoutMS=10000,
    )
    db = client[auftrag["db"]]
    befunde = []
    for sammlung, keys in auftrag["erwartet"].items():
        dokumente = list(db[sammlung].find())
        if len(dokumente) != 1:
            befunde.append(f"{sammlung}: {len(dokumente)} documents")
            continue
        d = dokumente[0]
        if d.get("id") != 1 or isinstance(d.get("id"), bool):
            befunde.append(f"{sammlung}: id is {d.get('id')!r}")
        gefunden = [k for k in d.keys() if k != "_id"]
        if gefunden != keys:
            befunde.append(f"{sammlung}: keys {gefunden} instead of {keys}")
    print("\n".join(befunde) if befunde else "ok")
    return 1 if befunde else 0


if __name__ == "__main__":
    sys.exit(main())
