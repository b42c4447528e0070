-- One row per event the game recorded. A device's log numbers its lines, so (device, session, seq)
-- names a line for good: a batch sent again finds its rows already there.
CREATE TABLE events (
    id             bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    device_id      uuid        NOT NULL,
    session        uuid        NOT NULL,
    seq            bigint      NOT NULL,
    schema_version integer     NOT NULL,
    time           timestamptz NOT NULL,
    service        text        NOT NULL,
    operation      text        NOT NULL,
    event          text        NOT NULL,
    properties     jsonb       NOT NULL,
    received_at    timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT events_line UNIQUE (device_id, session, seq)
);

-- The report reads by event name over time.
CREATE INDEX events_event_time ON events (event, time);
CREATE INDEX events_time ON events (time);
