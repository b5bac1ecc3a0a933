# Two commands set everything up on a fresh Debian machine:
#   make demo   runs the door in local mode on the sample BBS
#   make test   builds and runs every test, normally and under ASan+UBSan
#   make install  installs into $(DESTDIR)$(PREFIX), /usr/local by default
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps build build-asan test test-normal test-asan demo bench install clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIM_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)

test-normal: build
	@ctest --test-dir build --output-on-failure -j $(JOBS)

test-asan: build-asan
	@ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test: test-normal test-asan

demo: build
	@tools/run-demo build

install: build
	@DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)"

bench: build
	@build/bench/brim_bench

clean:
	rm -rf build build-asan
