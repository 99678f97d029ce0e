# make run     build the app and its wallpapers, then open Orvane (DEVICE=phone|tablet, ARGS=... passed through)
# make test    build everything and run every test
# make bench   build and run the benchmarks
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
DEVICE ?= phone

.PHONY: run test test-asan bench build build-app deps screenshots clean

deps:
	@scripts/deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Everything: the app, its tests and benchmarks.
build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only what the app needs: the binary and the wallpaper bundle beside it.
build-app: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target orvane wallpaper_bundle

run: build-app
	@scripts/run.sh $(BUILD)/bin/orvane --device $(DEVICE) $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON -DORVANE_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b || exit 1; done

screenshots: build
	@scripts/screenshots.sh $(BUILD)/bin/orvane docs/screenshots

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
