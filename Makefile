# Entry points of the project. `make run` shows the show; `make test` runs every test;
# `make windows` cross-compiles qelv.exe; `make bench` runs the benchmarks.
# Both install what they need on a fresh Debian 12 machine first.
JOBS ?= $(shell nproc)
BUILD := build/release
WINDOWS_BUILD := build/windows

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

windows: deps
	@cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WINDOWS_BUILD) --target qelv -j $(JOBS)
	@cp $(WINDOWS_BUILD)/qelv.exe qelv.exe
	@echo "qelv: wrote $(CURDIR)/qelv.exe"

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build qelv.exe
