#!/usr/bin/env python3
"""Reads an iCalendar document on stdin with the icalendar library and prints
what it understood as one JSON object: the calendar's properties, what the
parser complained about, and each event's decoded fields. Exits 1, saying
why on stderr, when the document cannot be parsed at all."""
import datetime
import json
import sys

import icalendar


def text(component, name):
    value = component.get(name)
    return None if value is None else str(value)


def decoded(component, name):
    if name not in component:
        return None
    value = component.decoded(name)
    return {
        "value": value.isoformat(),
        # A date-time is also a date; only a bare date is an all-day value.
        "isDate": type(value) is datetime.date,
    }


def main():
    data = sys.stdin.buffer.read()
    try:
        calendar = icalendar.Calendar.from_ical(data)
    except Exception as error:  # the parser raises ValueError and others
        print(f"not an iCalendar document: {error!r}", file=sys.stderr)
        return 1
    problems = []
    for component in calendar.walk():
        for prop, error in getattr(component, "errors", []):
            problems.append(f"{component.name} {prop}: {error}")
    events = []
    for event in calendar.walk("VEVENT"):
        events.append({
            "summary": text(event, "SUMMARY"),
            "uid": text(event, "UID"),
            "dtstart": decoded(event, "DTSTART"),
            "dtend": decoded(event, "DTEND"),
            "dtstamp": decoded(event, "DTSTAMP"),
        })
    print(json.dumps({
        "name": calendar.name,
        "version": text(calendar, "VERSION"),
        "prodid": text(calendar, "PRODID"),
        "problems": problems,
        "events": events,
    }, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
