# Entry points of the project. `make run` builds the show and shows it; `make test` builds and runs
# every test; `make install` installs the show and its tools under PREFIX; `make windows`
# cross-compiles qelv.exe; `make size` the 64 KiB show qelv-64k.exe, `make release` the release archive
# qelv-release.zip; `make web` builds the web show into build/web and `make web-serve` serves
# it on 127.0.0.1; `make bench` runs the benchmarks; `make fuzz` runs the fuzz targets for
# FUZZ_SECONDS seconds each (default 180) and fails on any finding; `make format` lays out the C++
# files. Each first installs the Debian packages it needs on a fresh Debian 12 machine (its groups of
# scripts/packages.txt; `make test` and `make deps` all of them).
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BUILD := build/release
WINDOWS_BUILD := build/windows
# What the show needs (the show, and the capture tool that renders it where there is no display),
# and what `make install` puts in PREFIX/bin: targets of CMakeLists.txt.
SHOW_TARGETS := qelv_show
INSTALL_TARGETS := qelv_installed
WEB_SITE := build/web
WEB_PORT ?= 8000
export JOBS

FUZZ_SECONDS ?= 180

.PHONY: deps build run test install bench fuzz windows size release web web-serve format clean

deps:
	@scripts/install-deps.sh

build:
	@scripts/install-deps.sh run test
	@scripts/build.sh release

run:
	@scripts/install-deps.sh run
	@scripts/build.sh show $(SHOW_TARGETS)
	@scripts/run-show.sh $(BUILD)

test: deps
	@scripts/run-tests.sh

install:
	@scripts/install-deps.sh run
	@scripts/build.sh show $(INSTALL_TARGETS)
	@scripts/install.sh $(BUILD) "$(PREFIX)"

windows:
	@scripts/install-deps.sh run windows
	@scripts/build.sh windows qelv
	@cp $(WINDOWS_BUILD)/qelv.exe qelv.exe
	@echo "qelv: wrote $(CURDIR)/qelv.exe"

# The 64 KiB show: its size, and what is left of the 65,536 bytes.
size:
	@scripts/install-deps.sh run size
	@scripts/build.sh size qelv-64k
	@cp build/size/qelv-64k.exe qelv-64k.exe
	@scripts/program-size.sh qelv-64k.exe 65536

# The release archive: the 64 KiB show, qelv.exe, the info file and a picture.
release:
	@scripts/install-deps.sh run windows size
	@scripts/build.sh size qelv-64k
	@scripts/build.sh windows qelv
	@scripts/build.sh show qelv-capture
	@scripts/make-release.sh build/size/qelv-64k.exe $(WINDOWS_BUILD)/qelv.exe $(BUILD)/tools/capture/qelv-capture \
		"$$(scripts/fetch-packer.sh build)" qelv-release.zip

fuzz:
	@scripts/install-deps.sh run fuzz
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz.sh

web:
	@scripts/install-deps.sh run web
	@scripts/build.sh web qelv-web
	@echo "qelv: wrote $(CURDIR)/$(WEB_SITE)"
	@scripts/web-site.py sizes $(WEB_SITE)

web-serve: web
	@scripts/web-site.py serve --port $(WEB_PORT) $(WEB_SITE)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# Lays out every C++ file of the project by .clang-format.
format:
	@scripts/install-deps.sh format
	@find bench data geometry music platform runtime scenes tests tools \( -name '*.cpp' -o -name '*.h' \) \
		-exec clang-format -i {} +

clean:
	rm -rf build qelv.exe qelv-64k.exe qelv-release.zip
