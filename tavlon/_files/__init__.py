"""The file road under both the command line and the match: the input walk, outputs that appear
whole or not at all, and the signals that stop a run."""
