-- What each batch brought: refused lines are never stored, only counted here.
CREATE TABLE batches (
    id          bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    received_at timestamptz NOT NULL DEFAULT now(),
    lines       integer     NOT NULL,
    stored      integer     NOT NULL,
    duplicates  integer     NOT NULL,
    malformed   integer     NOT NULL
);
