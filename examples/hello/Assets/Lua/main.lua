-- The sample game's first chunk: the boot runs `require 'main'` once every manager exists.
print("hello from main.lua")
