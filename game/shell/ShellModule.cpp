// Game shell: shared utilities, sound player and native bridge.
