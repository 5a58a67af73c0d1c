# Entry points of the project. `make run` shows the show; `make test` runs every test.
# Both install what they need on a fresh Debian 12 machine first.
JOBS ?= $(shell nproc)
BUILD := build/release

.PHONY: deps build run test bench windows clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-show.sh $(BUILD)

test: deps
	@scripts/run-tests.sh

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build
