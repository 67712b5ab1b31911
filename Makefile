# The two commands of the README: `make run` and `make test`; `make content` rewrites the
# generated content of assets/ after a change to its generator; `make killtest` kills a writer of
# the save 1,000 times and checks the file after each kill.
JOBS ?= $(shell nproc)
BUILD ?= build
SAN_BUILD ?= build-sanitize

.PHONY: run test test-sanitize deps build build-sanitize bench content killtest clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/ragflip $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

$(SAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAGFLIP_SANITIZE=ON -DRAGFLIP_BENCH=OFF

build-sanitize: deps $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)

test-sanitize: build-sanitize
	cd $(SAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/ragflip_bench

KILLS ?= 1000
killtest: build
	./$(BUILD)/tests/ragflip_store_killtest --kills $(KILLS) --max-delay-ms 50

content: deps
	python3 tools/hero_content/gen_hero.py assets

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
