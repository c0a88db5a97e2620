"""Adds the wallet, the catalogue and the room lists to the main screen's layout.

The navigation generator (tools/navigation/make_layouts.py) builds the screen's pages and
calls patch() before writing assets/scenes/Main.json, so both stay in one generated file.
"""


def patch(d):
    roots = d['roots']
    if any(r['name'] == 'Wallet' for r in roots):
        return d
    def find(n,name):
        if n['name']==name: return n
        for c in n.get('children',[]):
            f=find(c,name)
            if f: return f
    def at(path):
        parts=path.split('/')
        n=next(r for r in roots if r['name']==parts[0])
        for p in parts[1:]: n=next(c for c in n['children'] if c['name']==p)
        return n
    def comp(n,t): return next(c for c in n['components'] if c['type']==t)

    # Long-lived objects: the wallet, the catalogue and the picture loader.
    roots.insert(1,{"name":"Wallet","components":[{"type":"MoneyManager"}]})
    roots.insert(2,{"name":"Catalogue","components":[{"type":"GameData"},{"type":"JsonReader"}]})

    # Counters: gain and spending animations.
    for cur in ['Coins','Tickets']:
        n=at('Canvas/Header/'+cur)
        n['components'].append({"type":"BuyCoinsTicketsAnimation","mainGo":"@./Value","addGo":"@./AddTemplate","substractGo":"@./SubstractTemplate"})
        for t,col in [('AddTemplate','#FFFFFF'),('SubstractTemplate','#FFE1E1')]:
            n['children'].append({"name":t,"active":False,"components":[
                {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"pivot":[0.5,0.5],"anchoredPosition":[42,-130],"sizeDelta":[-136,0]},
                {"type":"Label","fontSize":52,"color":col,"alignment":4,"wrapping":False,"raycastTarget":False,"font":"DejaVuSans-Bold"}]})

    main=at('Canvas/Pages/MainPage')
    ptl=find(main,'PlayToEarn')
    # A slimmer banner leaves room for the games row.
    comp(ptl,'RectTransform').update({"anchoredPosition":[0,-280],"sizeDelta":[-96,300]})
    for c in ptl['children']:
        r=comp(c,'RectTransform')
        if c['name']=='Art': r.update({"sizeDelta":[260,260],"anchoredPosition":[-30,0]})
        if c['name']=='Title': r.update({"anchoredPosition":[64,-50],"sizeDelta":[-400,100]})
        if c['name']=='Body': r.update({"anchoredPosition":[64,-160],"sizeDelta":[-400,110]})
        if c['name']=='Go': c['active']=False
    # The games row, then the room tabs below it.
    idx=[c['name'] for c in main['children']].index('Rooms')
    main["children"].insert(idx,{"name":"Games","prefab":"RoomGamesRow","components":[
        {"type":"RectTransform","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"anchoredPosition":[0,-600],"sizeDelta":[-96,440]}]})
    rooms=find(main,'Rooms')
    comp(rooms,'RectTransform').update({"anchoredPosition":[0,-1070],"sizeDelta":[-96,1210]})
    swipe=find(rooms,'SwipeArea')
    BASE='Canvas/Pages/MainPage/Rooms/SwipeArea/'
    for tab in swipe['children']:
        old=comp(tab,'RectTransform')
        empty_rect=dict(old)
        tab['components'][tab['components'].index(old)]={"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"pivot":[0.5,0.5],"anchoredPosition":[0,0],"sizeDelta":[0,0]}
        empty={"name":"Empty","active":False,"components":[empty_rect],"children":tab.get('children',[])}
        lst={"name":"List","prefab":"RoomList"}
        if tab['name'] in ('NewRooms','ClosedRooms'):
            new=tab['name']=='NewRooms'
            lst["components"]=[{"type":"PaginationSystem","myScroll":"@.#ScrollRect","content":"@./Viewport/Content",
                "loadingTemplate":"@prefab:RoomLoadingRow",
                ("isNewArrivals" if new else "isClosedRoom"):True,
                ("myNewArrivalsFiller" if new else "myClosedGamesFiller"):"@RoomLists#"+("FillNewArrivals" if new else "FillClosedGames")}]
        tab['children']=[lst,empty]

    # The lists' builder and fillers, on an object of the screen.
    SPAWN={"type":"SpawnManager","myGameData":"@Catalogue#GameData",
        "buttonTemplate":"@prefab:RoomGameTile","buttonContainer":"@Canvas/Pages/MainPage/Games/Tiles",
        "productTemplate":"@prefab:RoomCard","productContainer":"@"+BASE+"NewRooms/List/Viewport/Content",
        "productParent":"@"+BASE+"NewRooms","noProductText":"@"+BASE+"NewRooms/Empty",
        "currentGamesContainer":"@"+BASE+"CurrentRooms/List/Viewport/Content","noGameText":"@"+BASE+"CurrentRooms/Empty",
        "endlessproductTemplate":"@prefab:RoomEndlessCard",
        "endlessGamesContainer":"@Canvas/Pages/Play to earn page/Body/List/Viewport/Content",
        "endlessGamesParent":"@Canvas/Pages/Play to earn page","noEndlessGameText":"@Canvas/Pages/Play to earn page/Body/Empty",
        "closedproductTemplate":"@prefab:RoomClosedCard","closedRoomsContainer":"@"+BASE+"ClosedRooms/List/Viewport/Content",
        "noclosedRoomsText":"@"+BASE+"ClosedRooms/Empty"}
    FILL=lambda t,extra={}: dict({"type":t,"mySpawnManager":"@.#SpawnManager","gameData":"@Catalogue#GameData"},**extra)
    ci=[r['name'] for r in roots].index('Canvas')
    roots.insert(ci+1,{"name":"RoomLists","components":[SPAWN,
        FILL("FillOurGames",{"urlGames":"/app/game/"}),
        FILL("FillNewArrivals",{"urlNewArrivals":"/app/room/new/","myPaginationSystem":"@"+BASE+"NewRooms/List#PaginationSystem"}),
        FILL("FillCurrentGames",{"urlcurrentGames":"/app/room/current/"}),
        FILL("FillEndlessGames",{"urlEndlessGames":"/app/room/endless/"}),
        FILL("FillClosedGames",{"myPaginationSystem":"@"+BASE+"ClosedRooms/List#PaginationSystem"})]})

    # Play to earn: the endless rooms.
    pte=at('Canvas/Pages/Play to earn page/Body')
    for c in pte['children']:
        if c['name']=='Empty': c['active']=False
    pte['children'].insert(0,{"name":"List","prefab":"RoomFittedList"})

    # The game description page: its rooms, narrowed to the game.
    dp=at('Canvas/Pages/GameDescriptionPage')
    body=find(dp,'Body')
    for c in body['children']:
        if c['name']=='Rooms': c['active']=False
        if c['name']=='Description': comp(c,'RectTransform').update({"anchoredPosition":[0,-480],"sizeDelta":[-240,200]})
    body['children'].append({"name":"Lists","prefab":"RoomDescriptionLists","components":[
        {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"pivot":[0.5,0.5],"anchoredPosition":[0,-350],"sizeDelta":[0,-700]}]})
    L='@./Body/Lists/Viewport/Content/'
    dp['components'].append({"type":"SpawnManagerGameDescription","myGameData":"@Catalogue#GameData",
        "gameLogo":"@./Body/Logo/Icon#Image","gameDescription":"@./Body/Description#Label",
        "productTemplate":"@prefab:RoomCard","productContainer":L+"New","noProductText":L+"NewEmpty",
        "currentGamesContainer":L+"Current","noGameText":L+"CurrentEmpty",
        "closedproductTemplate":"@prefab:RoomClosedCard","closedRoomsContainer":L+"Closed","noclosedRoomsText":L+"ClosedEmpty"})

    # The two room pages show the room of the card tapped.
    for pg in ['GameRoomPage','ContinueGameRoomPage']:
        p=at('Canvas/Pages/'+pg)
        b=find(p,'Body')
        for c in b['children']:
            if c['name']=='Empty': c['active']=False
        b['children'].append({"name":"Details","prefab":"RoomDetails"})
        D='@./Body/Details/Viewport/Content/'
        p['components'].append({"type":"GameRoomManager","gameData":"@Catalogue#GameData",
            "gameLogo":D+"PrizeCard/GameLogo#Image","partnerLogo":D+"PrizeCard/PartnerLogo#Image",
            "partnerLogo2":D+"PartnerLogo2#Image","productImg":D+"PrizeCard/Prize#Image",
            "partnerDescription":D+"PrizeCard/Voucher#Label","itemDescription":D+"Description#Label",
            "gameRules":D+"Rules#Label","costTicket":D+"Fees/Tickets/Value#Label","costCoin":D+"Fees/Coins/Value#Label"})

    # The page hub knows the room pages and the description page.
    for r in roots:
        for c in r.get('components',[]):
            if c['type']=='GameManager':
                c.update({"myGameRoomManager":"@Canvas/Pages/GameRoomPage#GameRoomManager",
                          "myContinueGameRoomManager":"@Canvas/Pages/ContinueGameRoomPage#GameRoomManager",
                          "mySpawnManagerGameDescription":"@Canvas/Pages/GameDescriptionPage#SpawnManagerGameDescription"})
    return d
