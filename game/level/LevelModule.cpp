// Level play.
