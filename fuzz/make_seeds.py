#!/usr/bin/env python3
"""Writes the small seed corpora under fuzz/corpus/. Findings are added next to them by hand.

corpus/image_header/small_photo.jpg (24 x 16, baseline) was written once by stb_image_write.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(w, h, depth, colour, rows, interlace=0, extra=b""):
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def jpeg_frame(marker, w, h, comps):
    sof = struct.pack(">BHHB", 8, h, w, len(comps))
    for i, sampling in enumerate(comps):
        sof += struct.pack(">BBB", i + 1, sampling, 0)
    return b"\xff\xd8" + b"\xff" + bytes([marker]) + struct.pack(">H", len(sof) + 2) + sof + b"\xff\xd9"


def pictures():
    put("image_header", "grey_4x2.png", png(4, 2, 8, 0, b"\x00" + b"\x80" * 4 + b"\x00" + b"\x40" * 4))
    put("image_header", "rgba_2x2.png", png(2, 2, 8, 6, (b"\x00" + b"\xff\x00\x00\xff" * 2) * 2))
    put("image_header", "rgb16_1x1.png", png(1, 1, 16, 2, b"\x00" + b"\x12\x34" * 3))
    put("image_header", "palette_2x1.png",
        png(2, 1, 8, 3, b"\x00\x00\x01", extra=chunk(b"PLTE", b"\xff\x00\x00\x00\xff\x00") +
            chunk(b"tRNS", b"\x80")))
    put("image_header", "grey1_8x2_interlaced.png", png(8, 2, 1, 0, b"\x00\xaa" * 8, interlace=1))
    put("image_header", "huge_declared.png", png(16384, 16384, 8, 0, b"\x00" * 64))
    put("image_header", "inflates_past_header.png", png(4, 4, 8, 0, b"\x00" * 100000))
    put("image_header", "jpeg_frame_baseline.jpg", jpeg_frame(0xC0, 16, 16, [0x22, 0x11, 0x11]))
    put("image_header", "jpeg_frame_progressive.jpg", jpeg_frame(0xC2, 9, 7, [0x11]))
    put("image_header", "jpeg_huge.jpg", jpeg_frame(0xC0, 60000, 60000, [0x11, 0x11, 0x11]))
    # A finding: Huffman counts adding up past 256 wrote past the decoder's tables.
    dht = b"\xff\xc4" + struct.pack(">H", 2 + 17 + 300) + b"\x00" + bytes([20] * 15 + [0]) + bytes(300)
    put("image_header", "finding_jpeg_huffman_counts.jpg",
        jpeg_frame(0xC0, 8, 8, [0x11])[:-2] + dht + b"\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00" +
        bytes(64) + b"\xff\xd9")
    put("image_header", "not_a_picture", b"GIF89a\x01\x00\x01\x00")


def records():
    put("json_record", "loading_answer.json", """{"ads":["http://h/media/ad1.png","http://h/media/ad.v2.jpg"],
"regularRooms":[{"id":"r-1","price":"12","endsAt":1767225600000,"ratio":0.5,"share":"2.5","open":"true",
"kind":1,"level":3,"details":{"woodad":["http://h/w.png"],"poster":[],"bonusLevel":null},
"scores":[1,"2",3.0,true],"extra":{"any":[1,{"x":null}]}}],
"featured":{"ID":"f","PRICE":7},"grid":[[1,2.5],[],[-1e308]]}""")
    put("json_record", "room_list.json", """[{"id":"a","price":-5},{"id":7},null,[],"x",{"details":{"poster":["p"]}}]""")
    put("json_record", "wrong_types.json", """{"ads":"no","regularRooms":{"id":1},"featured":[1],"grid":[["a"]],"unknown":1}""")
    put("json_record", "numbers_at_edges.json", """{"regularRooms":[{"price":2147483648,"level":256,"endsAt":9.3e18,"ratio":1e39,"kind":-1}]}""")
    put("json_record", "deep.json", "[" * 200 + "]" * 200)
    put("json_record", "not_json.txt", "{\"ads\":[\"unterminated")
    put("json_record", "empty.txt", "")


def layouts():
    put("layout", "scene.json", """{"roots":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
{"name":"Title","components":[{"type":"Label","text":"Hello","fontSize":48}]},
{"name":"Ok","active":false,"tag":"Button","components":[{"type":"Button"}]}]}]}""")
    put("layout", "prefab.json", """{"name":"Row","rect":{"anchorMin":[0,1],"anchorMax":[1,1],"size":[0,120]},
"children":[{"name":"Text","components":[{"type":"Label","text":"x"}]}]}""")
    put("layout", "references.json", """{"roots":[{"name":"A","components":[{"type":"Slider"}]},
{"name":"B","components":[{"type":"Label","text":"@A#Slider"}]}]}""")
    put("layout", "unknown_type.json", """{"roots":[{"name":"X","components":[{"type":"Nope","a":1}]}]}""")
    put("layout", "bad_values.json", """{"name":"Y","layer":"x","position":[1],"children":"no","components":[{"type":"Label","fontSize":"big"}]}""")


def scripts():
    put("automation_script", "walk.script", """# a walk
wait-until-scene Auth
wait 0.5
tap Canvas/OnBoarding/Next
swipe 1150 1400 250 1400 0.25
type "Canvas/Sign In/Email" jane@example.com
expect-text Canvas/Title  Hello  world
store-set token abc
store-get token
dump-store out.json
wait-until-visible Canvas/Main 5
expect-log error Scene
screenshot shots/a.png
key Return
frames 3
""")
    put("automation_script", "bad_lines.script", "fly away\ntap\ntap A B\ntap \"Canvas/Open\n")
    put("automation_script", "quotes.script", 'type "a b" "c d" e\nexpect-scene "Main"\n\t  \n#\n')


if __name__ == "__main__":
    pictures()
    records()
    layouts()
    scripts()
